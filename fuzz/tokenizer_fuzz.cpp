// Fuzzes the tokenizer: any bytes give the same lines and nodes as the literal reference, within the size bounds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "htmlpars/html_parser.h"
#include "reference_tokenizer.h"

namespace {

// The reference keeps std::string, the parser views into its node list: compare them as bytes.
bool Same(std::string_view a, std::string_view b) { return a == b; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sorvik;
  std::string_view page(reinterpret_cast<const char*>(data), size);
  THTMLParser parser;
  parser.Lines.SetText(page);
  parser.Parse();

  std::size_t rawBytes = 0;
  for (const THTMLNode& node : parser.Items) {
    if (const auto tag = AsTag(node)) {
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
      const auto text = AsText(node);
      SORVIK_CHECK(text.has_value());
      SORVIK_CHECK(!text->Raw.empty());
      rawBytes += text->Raw.size();
      // Reducing blanks and decoding references only ever shorten a run.
      SORVIK_CHECK(text->Text.size() <= text->Raw.size());
    }
  }
  // Every node's Raw comes from the page, plus at most one LF per line for text runs.
  SORVIK_CHECK(rawBytes <= page.size() + parser.Lines.Count());

  // The fast scan (views into lines, word-wise searches, one decoding pass) must agree with the
  // rules applied one byte at a time, field by field.
  const std::vector<std::string> lines = reference::SplitLines(page);
  SORVIK_CHECK(lines.size() == parser.Lines.Count());
  for (std::size_t i = 0; i < lines.size(); ++i) SORVIK_CHECK(lines[i] == parser.Lines[i]);
  const std::vector<reference::Node> expected = reference::Tokenise(lines);
  SORVIK_CHECK(expected.size() == parser.Items.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const reference::Node& e = expected[i];
    if (const auto tag = AsTag(parser.Items[i])) {
      SORVIK_CHECK(e.IsTag && Same(e.Name, tag->Name) && Same(e.Raw, tag->Raw) &&
                   e.Params.size() == tag->Params.size());
      for (std::size_t k = 0; k < e.Params.size(); ++k) {
        const THTMLParam p = tag->Params[k];
        SORVIK_CHECK(Same(e.Params[k].Raw, p.Raw) && Same(e.Params[k].Key, p.Key) && Same(e.Params[k].Value, p.Value));
      }
    } else {
      const auto text = AsText(parser.Items[i]);
      SORVIK_CHECK(!e.IsTag && Same(e.Text, text->Text) && Same(e.Raw, text->Raw));
    }
  }
  return 0;
}
