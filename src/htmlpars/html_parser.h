// The forgiving tokenizer: a page's lines become a flat list of tags and text runs.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "htmlpars/html_nodes.h"
#include "htmlpars/string_list.h"

namespace sorvik {

// A page too large to be held in memory: its lines or its nodes could not be allocated. The
// page fails as any page that cannot be read; what() is the reason, in code page 932.
class EPageOutOfMemory : public std::runtime_error {
 public:
  EPageOutOfMemory();
};

// Usage: load the page into Lines, call Parse, walk Items (ParseFile does the first two). A
// parser serves one page; its nodes go with it.
class THTMLParser {
 public:
  THTMLParser() = default;
  THTMLParser(const THTMLParser&) = delete;
  THTMLParser& operator=(const THTMLParser&) = delete;

  // Tokenises Lines and appends the nodes to Items (a second call appends them again). When the
  // nodes do not fit in memory, throws EPageOutOfMemory and leaves Items as it was before.
  void Parse();

  // Loads the page file into Lines and parses it: EFileError when it cannot be read,
  // EPageOutOfMemory when it cannot be held.
  void ParseFile(const std::string& path);

  // What the node list of the pages parsed so far holds on the heap.
  std::size_t NodeBytes() const { return Items.HeapBytes(); }

 private:
  // Each ends the pending text or tag: FPendingText (FPendingTag) followed by `rest`, the bytes
  // of the current line not copied into it yet.
  void AddText(std::string_view rest);
  void AddTag(std::string_view rest);
  void Scan();

 public:
  std::string FPendingText;
  std::string FPendingTag;
  bool FInTag = false;
  THTMLNodeList Items;
  TStringList Lines;
};

}  // namespace sorvik
