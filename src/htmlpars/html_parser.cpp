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
//  5. A page becomes nodes whole or fails whole: when memory refuses its lines or its nodes,
//     nothing of it is kept and the failure is the page's own (EPageOutOfMemory).
#include "htmlpars/html_parser.h"

#include <new>

#include "htmlpars/byte_scan.h"
#include "support/text/log_texts.h"

namespace sorvik {
namespace {

// The first "<" or ">" in [p, end), or end.
const char* FindAngle(const char* p, const char* end) { return FindEither(p, end, '<', '>'); }

struct TNodeCount {
  std::size_t nodes = 0;
  std::size_t rawBytes = 0;  // of all the nodes' Raw fields together
};

// The exact number of nodes Parse will add and the size of their source texts, found by running
// its state changes without collecting any bytes. The node list is reserved to them up front, so
// it neither grows in steps nor holds an outgrown copy beside the grown one.
TNodeCount CountNodes(const TStringList& lines) {
  bool inTag = false, textPending = false, tagPending = false;
  TNodeCount count;
  for (std::size_t li = 0; li < lines.Count(); ++li) {
    std::string_view line = lines[li];
    const char* p = line.data();
    const char* end = p + line.size();
    while (p < end) {
      const char* q = FindAngle(p, end);
      if (q > p) {
        (inTag ? tagPending : textPending) = true;
        count.rawBytes += static_cast<std::size_t>(q - p);
      }
      if (q == end) break;
      if (*q == '<') {
        if (!inTag && textPending) {
          ++count.nodes;
          textPending = false;
        }
        inTag = true;
      } else {
        ++count.nodes;
        inTag = false;
        tagPending = false;
      }
      p = q + 1;
    }
    if (!inTag && textPending) ++count.rawBytes;  // the line feed
  }
  if (inTag && tagPending) {
    ++count.nodes;
    inTag = false;
  }
  if (!inTag && textPending) ++count.nodes;
  return count;
}

// Runs `fn`; whatever memory refuses in it becomes the page's failure.
template <typename Fn>
void AsPageFailure(Fn&& fn) {
  // The reason is made before the page asks for its memory: making it takes memory of its own
  // (on Linux iconv loads its tables), which a page that failed may have left none of.
  kLogPageOutOfMemory.str();
  try {
    fn();
  } catch (const std::bad_alloc&) {
    throw EPageOutOfMemory();
  } catch (const std::length_error&) {
    throw EPageOutOfMemory();
  }
}

}  // namespace

EPageOutOfMemory::EPageOutOfMemory() : std::runtime_error(kLogPageOutOfMemory.str()) {}

void THTMLParser::Parse() {
  FPendingText.clear();
  FPendingTag.clear();
  FInTag = false;
  const std::size_t before = Items.size();
  try {
    AsPageFailure([&] {
      const TNodeCount count = CountNodes(Lines);
      Items.Reserve(count.nodes, count.rawBytes);
      Scan();
    });
  } catch (const EPageOutOfMemory&) {
    Items.Truncate(before);
    std::string().swap(FPendingText);
    std::string().swap(FPendingTag);
    FInTag = false;
    throw;
  }
}

void THTMLParser::ParseFile(const std::string& path) {
  try {
    AsPageFailure([&] { Lines.LoadFromFile(path); });
  } catch (const EPageOutOfMemory&) {
    Lines.Clear();
    throw;
  }
  Parse();
}

void THTMLParser::Scan() {
  for (std::size_t li = 0; li < Lines.Count(); ++li) {
    std::string_view line = Lines[li];
    const char* p = line.data();
    const char* end = p + line.size();
    // Bytes of the current line from `seg` on belong to the pending tag or text but are not
    // copied yet: a node that starts and ends on one line is built straight from the line.
    const char* seg = p;
    for (;;) {
      const char* q = FindAngle(p, end);
      if (q == end) break;
      std::string_view before(seg, static_cast<std::size_t>(q - seg));
      if (*q == '<') {
        if (FInTag) {
          FPendingTag.append(before);  // a "<" inside a tag is dropped and the tag goes on
        } else {
          AddText(before);
        }
        FInTag = true;
      } else if (FInTag) {
        AddTag(before);
      } else {
        FPendingText.append(before);  // a ">" in running text: an empty tag, the text stays pending
        AddTag({});
      }
      seg = p = q + 1;
    }
    (FInTag ? FPendingTag : FPendingText).append(seg, static_cast<std::size_t>(end - seg));
    if (!FInTag && !FPendingText.empty()) FPendingText.push_back('\n');
  }
  if (FInTag && !FPendingTag.empty()) AddTag({});
  if (!FInTag && !FPendingText.empty()) AddText({});
}

void THTMLParser::AddText(std::string_view rest) {
  if (FInTag) return;
  std::string_view text = rest;
  if (!FPendingText.empty()) {
    FPendingText.append(rest);
    text = FPendingText;
  }
  if (text.empty()) return;
  Items.PushText(text);
  FPendingText.clear();
}

void THTMLParser::AddTag(std::string_view rest) {
  FInTag = false;
  std::string_view tag = rest;
  if (!FPendingTag.empty()) {
    FPendingTag.append(rest);
    tag = FPendingTag;
  }
  Items.PushTag(tag);
  FPendingTag.clear();
}

}  // namespace sorvik
