// The memory a parser's nodes live in: large blocks handed out by moving a pointer, freed together.
#pragma once

#include <cstddef>
#include <memory_resource>
#include <vector>

namespace sorvik {

// A page's thousands of small strings each cost a pointer bump here instead of a heap call, and
// nothing is given back before the parser goes. Each new block is at least half of what the
// arena holds already, so a page's nodes sit in a few large blocks (Items, reserved at its final
// size, takes one): the heap hands such blocks to the next page's parser as they are, where
// many small ones would be given back to the system and faulted in afresh every page.
class NodeArena : public std::pmr::memory_resource {
 public:
  NodeArena() = default;
  NodeArena(const NodeArena&) = delete;
  NodeArena& operator=(const NodeArena&) = delete;
  ~NodeArena() override;

  // What the arena took from the heap, and what it handed out of that.
  std::size_t BlockBytes() const { return blockBytes_; }
  std::size_t UsedBytes() const { return usedBytes_; }

 private:
  void* do_allocate(std::size_t bytes, std::size_t align) override;
  void do_deallocate(void*, std::size_t, std::size_t) override {}
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

  void NewBlock(std::size_t bytes);

  static constexpr std::size_t kFirstBlock = 16 * 1024;
  std::vector<void*> blocks_;
  char* cur_ = nullptr;
  char* end_ = nullptr;
  std::size_t nextBlock_ = kFirstBlock;
  std::size_t blockBytes_ = 0;
  std::size_t usedBytes_ = 0;
};

}  // namespace sorvik
