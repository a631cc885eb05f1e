// Fuzzes the tokenizer: any bytes must give a node list whose fields keep the rules' size bounds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "htmlpars/html_parser.h"

// Fails loudly with the broken rule, so libFuzzer keeps the input; assert would vanish in release.
#define SORVIK_CHECK(cond)                                                   \
  do {                                                                       \
    if (!(cond)) {                                                           \
      std::fprintf(stderr, "check failed: %s (line %d)\n", #cond, __LINE__); \
      std::abort();                                                          \
    }                                                                        \
  } while (0)

namespace {}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sorvik;
  std::string_view page(reinterpret_cast<const char*>(data), size);
  THTMLParser parser;
  parser.Lines.SetText(page);
  parser.Parse();

  std::size_t rawBytes = 0;
  for (const THTMLNode& node : parser.Items) {
    if (const THTMLTag* tag = AsTag(node)) {
      std::string_view raw = tag->Raw;
      rawBytes += raw.size();
      // The name is the raw text up to its first blank, only a to z changed.
      SORVIK_CHECK(tag->Name.size() <= raw.size());
      SORVIK_CHECK(tag->Name.find(' ') == std::string_view::npos);
      for (const THTMLParam& p : tag->Params) {
        SORVIK_CHECK(!p.Raw.empty());
        SORVIK_CHECK(raw.find(std::string_view(p.Raw)) != std::string_view::npos);
        SORVIK_CHECK(p.Key.size() + p.Value.size() <= p.Raw.size());
      }
    } else {
      const THTMLText* text = AsText(node);
      SORVIK_CHECK(text != nullptr);
      SORVIK_CHECK(!text->Raw.empty());
      rawBytes += text->Raw.size();
      // Reducing blanks and decoding references only ever shorten a run.
      SORVIK_CHECK(text->Text.size() <= text->Raw.size());
    }
  }
  // Every node's Raw comes from the page, plus at most one LF per line for text runs.
  SORVIK_CHECK(rawBytes <= page.size() + parser.Lines.Count());
  return 0;
}
