// The tokenizer's scan over the lines of a page.
//
// Conventions of this file:
//  1. "<" ends the pending text (a text node) and opens a tag; a "<" inside a tag is dropped.
//  2. ">" always ends a tag, open or not: in running text it gives a tag with an empty name,
//     and the text pending before it stays pending, so that text node follows the empty tag.
//  3. Every other byte goes to the tag or to the text being collected. A line end adds one LF
//     to pending text that has begun; inside a tag lines are joined with nothing between.
//  4. Scanning by bytes is safe for code page 932: "<" and ">" are below 0x40 and never the
//     second byte of a character.
#include "htmlpars/html_parser.h"

namespace sorvik {
namespace {

// The first "<" or ">" in [p, end), or end.
const char* FindAngle(const char* p, const char* end) {
  while (p < end && *p != '<' && *p != '>') ++p;
  return p;
}

}  // namespace

void THTMLParser::Parse() {
  FPendingText.clear();
  FPendingTag.clear();
  FInTag = false;
  for (std::size_t li = 0; li < Lines.Count(); ++li) {
    std::string_view line = Lines[li];
    const char* p = line.data();
    const char* end = p + line.size();
    while (p < end) {
      const char* q = FindAngle(p, end);
      (FInTag ? FPendingTag : FPendingText).append(p, q - p);
      if (q == end) break;
      if (*q == '<') {
        AddText();
        FInTag = true;
      } else {
        AddTag();
      }
      p = q + 1;
    }
    if (!FInTag && !FPendingText.empty()) FPendingText.push_back('\n');
  }
  if (FInTag && !FPendingTag.empty()) AddTag();
  if (!FInTag && !FPendingText.empty()) AddText();
}

void THTMLParser::AddText() {
  if (FInTag || FPendingText.empty()) return;
  auto& node = Items.emplace_back(std::in_place_type<THTMLText>, &arena_);
  std::get<THTMLText>(node).SetRaw(FPendingText);
  FPendingText.clear();
}

void THTMLParser::AddTag() {
  FInTag = false;
  auto& node = Items.emplace_back(std::in_place_type<THTMLTag>, &arena_);
  std::get<THTMLTag>(node).SetRaw(FPendingTag);
  FPendingTag.clear();
}

}  // namespace sorvik
