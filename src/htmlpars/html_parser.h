// The forgiving tokenizer: a page's lines become a flat list of tags and text runs.
#pragma once

#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "htmlpars/html_nodes.h"
#include "htmlpars/node_arena.h"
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

  // What the node list of the pages parsed so far took from the heap.
  std::size_t ArenaBytes() const { return arena_.BlockBytes(); }

 private:
  // Each ends the pending text or tag: FPendingText (FPendingTag) followed by `rest`, the bytes
  // of the current line not copied into it yet.
  void AddText(std::string_view rest);
  void AddTag(std::string_view rest);

  NodeArena arena_;

 public:
  std::string FPendingText;
  std::string FPendingTag;
  bool FInTag = false;
  std::pmr::vector<THTMLNode> Items;
  TStringList Lines;
};

}  // namespace sorvik
