// Field extractors of the detail page.
//
// Conventions of this file:
//  1. Positions are byte offsets into code page 932 text; markers are found with FindMarker, so
//     "p" or "cm" is never matched on the second byte of a character (0x63, 0x6D, 0x70 can be).
//  2. "(", ")", "p" and "cm" are single bytes; "円", "・" and "　" are double-byte characters.
//  3. A missing marker gives the extractor's empty result (0 or the empty text); a range whose
//     end stands before its start is empty.
#include "books/detail_extractors.h"

#include "support/text/cp932.h"
#include "support/text/cp932_marks.h"
#include "support/text/fixed_text.h"
#include "support/text/jtrim.h"
#include "support/text/marker_search.h"
#include "support/text/number_text.h"

namespace sorvik {
namespace {

constexpr auto npos = std::string_view::npos;

const JText kMiddleDot{"・"};

// The bytes in [from, to), empty when the range is inverted or starts past the end.
std::string_view Range(std::string_view t, std::size_t from, std::size_t to) {
  if (to > t.size()) to = t.size();
  return from < to ? t.substr(from, to - from) : std::string_view{};
}

// The inner text of the first "(" and the first ")"; empty when either is missing or the ")"
// stands before the "(".
std::string_view InsideParentheses(std::string_view t) {
  std::size_t open = FindMarker(t, "(");
  std::size_t close = FindMarker(t, ")");
  if (open == npos || close == npos) return {};
  return Range(t, open + 1, close);
}

// Where the collection of a size or page count begins: just after `marker`, or at the second byte
// when the marker is missing (the first byte is never part of the number).
std::size_t StartAfter(std::string_view t, std::string_view marker) {
  std::size_t at = FindMarker(t, marker);
  return at == npos ? 1 : at + marker.size();
}

// The last blank-free piece of `range`, read as a number.
std::int32_t LastPieceNumber(std::string_view range) {
  std::string piece;
  for (char c : range) {
    if (c == ' ') {
      piece.clear();
    } else {
      piece += c;
    }
  }
  return ReadInt(JTrim(piece), 0);
}

}  // namespace

std::string ExtractAuthorName(std::string_view t) {
  std::size_t open = FindMarker(t, "(");
  return JTrim(open == npos ? t : t.substr(0, open));
}

// Walks by whole characters: pairing bytes blindly would slip after a single-byte character and
// could join the second byte of one character with the next byte into a false "・".
std::string ExtractAuthorReading(std::string_view t) {
  std::string_view inner = InsideParentheses(t);
  std::string out;
  out.reserve(inner.size());
  for (std::size_t i = 0; i < inner.size();) {
    std::size_t len = CharLengthAt(inner, i);
    std::string_view ch = inner.substr(i, len);
    out += ch == kMiddleDot.str() ? std::string_view(kFullWidthBlank.str()) : ch;
    i += len;
  }
  return JTrim(out);
}

std::int32_t ExtractPrice(std::string_view t) {
  std::size_t yen = FindMarker(t, kYen.str());
  if (yen == npos) return 0;
  return ReadInt(Range(t, 4, yen), 0);
}

std::int32_t ExtractSizeCm(std::string_view t) {
  std::size_t cm = FindMarker(t, "cm");
  if (cm == npos) return 0;
  return LastPieceNumber(Range(t, StartAfter(t, kYen.str()), cm));
}

std::int32_t ExtractPages(std::string_view t) {
  std::size_t p = FindMarker(t, "p");
  if (p == npos) return 0;
  return LastPieceNumber(Range(t, StartAfter(t, "cm"), p));
}

std::string ExtractParenthesized(std::string_view t) { return JTrim(InsideParentheses(t)); }

// Byte-wise is safe: "-" and the blank are below 0x40, never the second byte of a character.
// The cut at 10 bytes keeps what an ISBN-10 holds.
std::string NormalizeIsbn(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == ' ') break;
    if (c != '-') out += c;
  }
  if (out.size() > 10) out.resize(10);
  return out;
}

}  // namespace sorvik
