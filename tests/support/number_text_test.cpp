// The one number rule: decimal or hexadecimal to the end of the text, else the caller's default.
#include "support/text/number_text.h"

#include <gmock/gmock.h>

namespace sorvik {
namespace {

// One text and the number it must give. An expected value of -7 means the text was refused, since
// no row spells out -7 itself.
struct NumberCase {
  const char* name;
  const char* text;
  std::int32_t expected;
  friend void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }
};

class ReadIntTable : public testing::TestWithParam<NumberCase> {};

// Every row passes the same fallback, -7, which makes a refusal differ from an accepted zero.
TEST_P(ReadIntTable, ReadsOrFallsBack) { EXPECT_EQ(ReadInt(GetParam().text, -7), GetParam().expected); }

// Leading blanks are skipped, but not a tab; then come an optional sign, an optional hexadecimal
// prefix and digits up to the end. So "-$10" gives -16 and "x41" gives 4 * 16 + 1 = 65. Leading
// zeros do not mean octal. "$80000000" is one above the maximum and falls back instead of wrapping
// to a negative number.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadIntTable,
    testing::Values(NumberCase{"Decimal", "1500", 1500}, NumberCase{"LeadingBlanksSkipped", "   42", 42},
                    NumberCase{"PlusSign", "+5", 5}, NumberCase{"MinusSign", "-12", -12},
                    NumberCase{"Dollar", "$1F", 31}, NumberCase{"LowerX", "x41", 65}, NumberCase{"UpperX", "X41", 65},
                    NumberCase{"ZeroX", "0x10", 16}, NumberCase{"NegativeHex", "-$10", -16}, NumberCase{"Zero", "0", 0},
                    NumberCase{"LeadingZeros", "0007", 7}, NumberCase{"Max", "2147483647", 2147483647},
                    NumberCase{"Min", "-2147483648", INT32_MIN}, NumberCase{"AboveMax", "2147483648", -7},
                    NumberCase{"BelowMin", "-2147483649", -7},
                    NumberCase{"HugeDigitRun", "99999999999999999999999999", -7},
                    NumberCase{"HexAboveMax", "$80000000", -7}, NumberCase{"Empty", "", -7},
                    NumberCase{"OnlyBlanks", "   ", -7}, NumberCase{"OnlySign", "-", -7},
                    NumberCase{"OnlyPrefix", "$", -7}, NumberCase{"TrailingBlank", "12 ", -7},
                    NumberCase{"ThousandsSeparator", "1,500", -7}, NumberCase{"Letters", "abc", -7},
                    NumberCase{"LeadingTab", "\t5", -7}, NumberCase{"BadHexDigit", "x4G", -7},
                    NumberCase{"DecimalPoint", "1.5", -7}),
    [](const auto& info) { return info.param.name; });

// With a fallback of 0 the caller cannot tell refused text from a real "0".
TEST(ReadInt, FallbackIsTheCallersOwn) {
  EXPECT_EQ(ReadInt("abc", 60), 60);
  EXPECT_EQ(ReadInt("abc", 0), 0);
  EXPECT_EQ(ReadInt("5", 60), 5);
}

}  // namespace
}  // namespace sorvik
