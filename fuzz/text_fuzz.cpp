// Fuzzes the text core: trimming, the trail-byte test, number reading, marker search, references.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "htmlpars/html_nodes.h"
#include "reference_tokenizer.h"
#include "support/text/cp932.h"
#include "support/text/jtrim.h"
#include "support/text/marker_search.h"
#include "support/text/number_text.h"

namespace {

bool IsBoundary(std::string_view s, std::size_t pos) {
  std::size_t i = 0;
  while (i < pos) i += sorvik::CharLengthAt(s, i);
  return i == pos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sorvik;
  std::string_view all(reinterpret_cast<const char*>(data), size);
  // The first byte chooses how much of the rest is a marker, the remainder is the text.
  std::size_t markerLen = size > 0 ? data[0] % 8 : 0;
  std::string_view rest = all.substr(size > 0 ? 1 : 0);
  std::string_view marker = rest.substr(0, markerLen);
  std::string_view text = rest.substr(marker.size());

  std::string trimmed = JTrim(text);
  SORVIK_CHECK(trimmed.size() <= text.size());
  SORVIK_CHECK(text.find(trimmed) != std::string_view::npos);
  // Not idempotent by design ("　", tab, "　" keeps one "　"), but never ends in a control byte or blank.
  SORVIK_CHECK(trimmed.empty() || (static_cast<unsigned char>(trimmed.front()) > 0x20 &&
                                   static_cast<unsigned char>(trimmed.back()) > 0x20));

  std::string left(text), right(text);
  JTrimLeft(left);
  JTrimRight(right);
  SORVIK_CHECK(text.ends_with(left));
  SORVIK_CHECK(text.starts_with(right));

  for (std::size_t i = 1; i <= text.size() && i <= 4096; ++i) IsDbcsTrailByte(text, static_cast<std::ptrdiff_t>(i));
  for (std::ptrdiff_t bad : {std::ptrdiff_t{0}, static_cast<std::ptrdiff_t>(text.size()) + 1}) {
    bool threw = false;
    try {
      IsDbcsTrailByte(text, bad);
    } catch (const std::runtime_error&) {
      threw = true;
    }
    SORVIK_CHECK(threw);
  }

  ReadInt(text, 0);
  SORVIK_CHECK(ReadInt(text, -7) == ReadInt(text, -7));

  std::size_t from = size > 1 ? data[1] % 16 : 0;
  std::size_t at = FindMarker(text, marker, from);
  if (at != std::string_view::npos) {
    SORVIK_CHECK(at >= from);
    SORVIK_CHECK(text.substr(at, marker.size()) == marker);
    // An empty marker matches at `from` itself, wherever that falls; a real one only on a boundary.
    SORVIK_CHECK(marker.empty() || IsBoundary(text, at));
  }

  std::string decoded;
  DecodeReferences(text, decoded);
  SORVIK_CHECK(decoded.size() <= text.size());
  SORVIK_CHECK(std::string_view(decoded) == reference::DecodeReferences(std::string(text)));
  return 0;
}
