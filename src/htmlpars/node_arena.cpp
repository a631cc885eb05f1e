// Block handling of the node arena.
#include "htmlpars/node_arena.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace sorvik {

// Serves requests by moving cur_ through the current block and opens a new block when one does not
// fit. Blocks are freed only here, so whatever uses the arena's memory must be gone before it.
NodeArena::~NodeArena() {
  for (void* b : blocks_) ::operator delete(b);
}

void NodeArena::NewBlock(std::size_t bytes) {
  // With 65536 bytes held, a small request opens a block of 32768; a larger request sets the size
  // itself.
  const std::size_t size = std::max({bytes, nextBlock_, blockBytes_ / 2});
  char* block = static_cast<char*>(::operator new(size));
  blocks_.push_back(block);
  cur_ = block;
  end_ = block + size;
  blockBytes_ += size;
}

void* NodeArena::do_allocate(std::size_t bytes, std::size_t align) {
  auto aligned = [&] {
    auto p = reinterpret_cast<std::uintptr_t>(cur_);
    return reinterpret_cast<char*>((p + align - 1) & ~(static_cast<std::uintptr_t>(align) - 1));
  };
  char* p = cur_ ? aligned() : nullptr;
  if (!p || p + bytes > end_) {
    // The extra align bytes leave room for rounding the start up.
    NewBlock(bytes + align);
    p = aligned();
  }
  cur_ = p + bytes;
  usedBytes_ += bytes;
  return p;
}

}  // namespace sorvik
