// Code page 932: lead bytes, conversion both ways, fixed texts, and whole-character marker search.
#include "support/text/cp932.h"

#include <gmock/gmock.h>

#include "support/text/cp932_marks.h"
#include "support/text/fixed_text.h"
#include "support/text/marker_search.h"

namespace sorvik {
namespace {

TEST(Cp932, LeadByteRanges) {
  for (int b = 0; b < 256; ++b) {
    bool expected = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    EXPECT_EQ(IsLeadByte(static_cast<unsigned char>(b)), expected) << b;
  }
}

TEST(Cp932, ConvertsBothWays) {
  EXPECT_EQ(Utf8ToCp932("図書館"), "\x90\x7D\x8F\x91\x8A\xD9");
  EXPECT_EQ(Utf8ToCp932("　"), "\x81\x40");
  EXPECT_EQ(Cp932ToUtf8("\x90\x7D abc"), "図 abc");
  // Windows-31J extensions: the wave dash as Windows writes it, and a NEC special character.
  EXPECT_EQ(Cp932ToUtf8(Utf8ToCp932("～①")), "～①");
}

TEST(Cp932, InvalidBytesShowAsReplacementCharacter) {
  EXPECT_EQ(Cp932ToUtf8("a\xA0z"), "a\xEF\xBF\xBDz");
  EXPECT_EQ(Cp932ToUtf8("a\x81"), "a\xEF\xBF\xBD");
}

TEST(Cp932, UnrepresentableCharactersBecomeQuestionMarks) { EXPECT_EQ(Utf8ToCp932("a😀b"), "a?b"); }

// The byte form of the full-width blank is the one place its bytes are spelt out.
TEST(Cp932Marks, FullWidthBlankBytesAreTheFixedText) { EXPECT_EQ(kFullWidthBlankBytes, kFullWidthBlank.str()); }

const JText kIssue{"号"};

TEST(FixedText, ConvertsOnceAndKeepsTheSameBytes) {
  const std::string& first = kIssue.str();
  EXPECT_EQ(first, "\x8D\x86");
  EXPECT_EQ(&first, &kIssue.str());
}

struct MarkerCase {
  const char* name;
  std::string text;
  std::string marker;
  std::size_t expected;
  friend void PrintTo(const MarkerCase& c, std::ostream* os) { *os << c.name; }
};

class FindMarkerTable : public testing::TestWithParam<MarkerCase> {};

TEST_P(FindMarkerTable, FindsWholeCharactersOnly) {
  EXPECT_EQ(FindMarker(GetParam().text, GetParam().marker), GetParam().expected);
}

constexpr std::size_t npos = std::string::npos;

INSTANTIATE_TEST_SUITE_P(
    Cases, FindMarkerTable,
    testing::Values(MarkerCase{"Ascii", "abc;def", ";", 3}, MarkerCase{"Absent", "abc", ";", npos},
                    MarkerCase{"DoubleByte", Utf8ToCp932("1234号"), Utf8ToCp932("号"), 4},
                    // "ー" (0x81 0x5B) then "\" (0x5C)... the trail byte 0x5B must not start a match of "[\".
                    MarkerCase{"NotFromTrailByte", Utf8ToCp932("ー") + "\\", "[\\", npos},
                    // "ソ" is 0x83 0x5C: its trail byte is a backslash, which is no marker.
                    MarkerCase{"TrailByteBackslash", Utf8ToCp932("ソ"), "\\", npos},
                    // 0x8D 0x86 ("号") split across two characters: "ﾍ"... built from "x\x8D" "\x86": not a match
                    MarkerCase{"AcrossCharacters", std::string("\x88\x8D\x86\x40"), "\x8D\x86", npos},
                    MarkerCase{"AfterSingleByte", std::string("a\x8D\x86"), "\x8D\x86", 1}),
    [](const auto& info) { return info.param.name; });

TEST(FindMarker, StartsAtTheGivenPosition) {
  EXPECT_EQ(FindMarker("a;b;c", ";", 2), 3u);
  EXPECT_EQ(FindMarker("a;b;c", ";", 4), npos);
}

}  // namespace
}  // namespace sorvik
