// Japanese-aware trimming: blanks and full-width blanks off both ends, no character split.
#include "support/text/jtrim.h"

#include <gmock/gmock.h>

#include "test_env.h"

namespace sorvik {
namespace {

using test::Sj;

struct TrimCase {
  const char* name;
  std::string input;
  std::string expected;
  friend void PrintTo(const TrimCase& c, std::ostream* os) { *os << c.name; }
};

class JTrimTable : public testing::TestWithParam<TrimCase> {};

TEST_P(JTrimTable, GivesExpectedBytes) { EXPECT_EQ(JTrim(GetParam().input), GetParam().expected); }

// A full-width blank is the bytes 0x81 0x40, and 0x40 alone is "@". The rows with 0x40 at the end
// check that it is taken off just when it is the second half of that pair. TabStopsLeftStep fixes
// a limit: the first full-width blank and the tab go, but the full-width blank behind the tab
// stays.
INSTANTIATE_TEST_SUITE_P(Cases, JTrimTable,
                         testing::Values(TrimCase{"Empty", "", ""}, TrimCase{"SingleBlank", " ", ""},
                                         TrimCase{"SingleFullWidthBlank", Sj("　"), ""},
                                         TrimCase{"MixedBlanksBothEnds", Sj(" 　 abc　 "), "abc"},
                                         TrimCase{"SmallKatakanaAKept", Sj("xァ"),
                                                  Sj("xァ")},  // 0x83 0x40: second byte 0x40, first not 0x81
                                         TrimCase{"AtSignAfterLetterKept", "a@", "a@"},
                                         TrimCase{"AtSignAfterDoubleByteEqualsKept", Sj("＝") + "@",
                                                  Sj("＝") + "@"},  // 0x81 0x81 then '@'
                                         TrimCase{"KanjiThenFullWidthBlank", Sj("図　"), Sj("図")},
                                         TrimCase{"TabStopsLeftStep", Sj("　\t　abc"), Sj("　abc")},
                                         TrimCase{"ControlsAtBothEnds", "\r\n abc \t", "abc"},
                                         TrimCase{"InnerBlanksKept", Sj("山田　太郎"), Sj("山田　太郎")},
                                         TrimCase{"LoneLeadByteAtEnd", "ab\x81", "ab\x81"}),
                         [](const auto& info) { return info.param.name; });

TEST(IsDbcsTrailByte, PositionsOutsideTheStringRaiseIllegalIndex) {
  std::string s = Sj("図");
  // Positions count from 1 to the string's length. The character takes two bytes, so 3 is the
  // first position past the end, and 0 is outside as well.
  for (std::ptrdiff_t bad : {std::ptrdiff_t{0}, std::ptrdiff_t{-1}, std::ptrdiff_t{3}}) {
    try {
      IsDbcsTrailByte(s, bad);
      ADD_FAILURE() << "no exception for position " << bad;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Illegal Index");
    }
  }
  // An empty string has no valid position, so even 1 raises the error.
  EXPECT_THROW(IsDbcsTrailByte("", 1), std::runtime_error);
}

TEST(IsDbcsTrailByte, LooksBackOverLeadByteRuns) {
  std::string kanji = Sj("図");
  EXPECT_FALSE(IsDbcsTrailByte(kanji, 1));
  EXPECT_TRUE(IsDbcsTrailByte(kanji, 2));
  EXPECT_FALSE(IsDbcsTrailByte("a@", 2));
  // 0x81 0x81 0x40: the first two bytes pair up, so the 0x40 is a character of its own.
  EXPECT_FALSE(IsDbcsTrailByte("\x81\x81\x40", 3));
  // The first two 0x81 bytes pair up and the third leads the 0x40. An odd run of lead bytes before
  // a byte makes it a second half, and an even run does not.
  EXPECT_TRUE(IsDbcsTrailByte("\x81\x81\x81\x40", 4));
}

TEST(JTrimSteps, LeftAndRightWorkInPlace) {
  std::string s = Sj("　 x 　");
  // Works on the string itself and leaves the right end alone, so the blanks behind the x are
  // still there for the next step.
  JTrimLeft(s);
  EXPECT_EQ(s, Sj("x 　"));
  JTrimRight(s);
  EXPECT_EQ(s, "x");
}

}  // namespace
}  // namespace sorvik
