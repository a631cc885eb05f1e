// The forgiving tokenizer: a page's lines become a flat list of tags and text runs.
#pragma once

#include <memory_resource>
#include <string>
#include <vector>

#include "htmlpars/html_nodes.h"
#include "htmlpars/string_list.h"

namespace sorvik {

// Usage: load the page into Lines, call Parse, walk Items. A parser serves one page; its nodes
// live in its own arena and go with it.
class THTMLParser {
 public:
  THTMLParser() : Items(&arena_) {}
  THTMLParser(const THTMLParser&) = delete;
  THTMLParser& operator=(const THTMLParser&) = delete;

  // Tokenises Lines and appends the nodes to Items (a second call appends them again).
  void Parse();

  // The arena's upstream allocations so far, for measuring what a page's node list costs.
  std::size_t ArenaBytes() const { return arenaBytes_; }

 private:
  // Counts what the arena asks of the heap.
  class CountingResource : public std::pmr::memory_resource {
   public:
    explicit CountingResource(std::size_t& total) : total_(total) {}

   private:
    void* do_allocate(std::size_t bytes, std::size_t align) override {
      total_ += bytes;
      return std::pmr::new_delete_resource()->allocate(bytes, align);
    }
    void do_deallocate(void* p, std::size_t bytes, std::size_t align) override {
      std::pmr::new_delete_resource()->deallocate(p, bytes, align);
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
    std::size_t& total_;
  };

  void AddText();
  void AddTag();

  std::size_t arenaBytes_ = 0;
  CountingResource upstream_{arenaBytes_};
  std::pmr::monotonic_buffer_resource arena_{16384, &upstream_};

 public:
  std::string FPendingText;
  std::string FPendingTag;
  bool FInTag = false;
  std::pmr::vector<THTMLNode> Items;
  TStringList Lines;
};

}  // namespace sorvik
