// A text run's decoded form: line feeds and blank runs reduced, then character references replaced.
#include <gmock/gmock.h>

#include <ostream>
#include <string>

#include "htmlpars/html_nodes.h"
#include "test_env.h"

namespace sorvik {
namespace {

using test::Sj;

// Feeds raw text to a fresh node and compares its decoded form, with one parameterized test shared
// by three groups of rows. The groups cover blank reduction, references that are replaced, and
// references that must stay as written. Each row also requires Raw to come back untouched, so
// decoding may not write into its source.
struct Row {
  const char* name;
  std::string raw;
  std::string text;
  friend void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }
};

class TextDecoding : public testing::TestWithParam<Row> {};

TEST_P(TextDecoding, GivesExpectedText) {
  THTMLNodeList list;
  list.PushText(GetParam().raw);
  const auto node = AsText(list[0]);
  EXPECT_EQ(node->Text, GetParam().text);
  EXPECT_EQ(node->Raw, GetParam().raw);
}

const auto kName = [](const auto& i) { return std::string(i.param.name); };

// Line feeds count as blanks before runs are reduced, so a blank, two line feeds and two more
// blanks become one blank. Tabs and carriage returns neither turn into blanks nor join a run.
const Row kBlanks[] = {
    {"LineFeedsBecomeBlanks", "a\nb\n", "a b "},
    {"BlankRunAndLineFeedsReduceToOne", "a \n\n  b", "a b"},
    {"SingleBlankStays", " ", " "},
    {"TabsAndControlsLeftAlone", "a\t\tb\r", "a\t\tb\r"},
    {"FullWidthBlankIsNoBlank", Sj("a　　b"), Sj("a　　b")},
};
INSTANTIATE_TEST_SUITE_P(Blanks, TextDecoding, testing::ValuesIn(kBlanks), kName);

// A replaced character is not scanned again: in "&amp;lt;" the new "&" does not combine with
// "lt;". A blank that ends a numeric reference is consumed with it, so "&#65 B" gives "AB".
const Row kDecoded[] = {
    {"AmpBetweenLetters", "a&amp;b", "a&b"},
    {"LtAndGt", "&lt;x&gt;", "<x>"},
    {"Quot", "&quot;", "\""},
    {"Decimal", "&#38;", "&"},
    {"HexLowerX", "&#x41;", "A"},
    {"HexUpperX", "&#X41;", "A"},
    {"HexAfterDollar", "&#$41;", "A"},
    {"HexAfterZeroX", "&#0x4;", " "},  // value 4, a control: decodes to a blank
    {"SignedDecimal", "&#+65;", "A"},
    {"Code169IsTheSingleByteA9", "&#169;", "\xA9"},
    {"NamedCopyIsTheSingleByteA9", "&copy;", "\xA9"},
    {"Code160IsABlank", "a&#160;b", "a b"},
    {"ControlCodeIsABlank", "&#9;", " "},
    {"Code255", "&yuml;", "\xFF"},
    {"BlankEndsANumericReferenceAndGoes", "&#65 B", "AB"},
    {"AmpLtDecodesOnce", "&amp;lt;", "&lt;"},
    // The blank runs were reduced before decoding, so the decoded blanks stay side by side.
    {"TwoNbspLeaveTwoBlanks", "a&nbsp;&nbsp;b", "a  b"},
    {"TwoBlankCodesLeaveTwoBlanks", "&#32;&#32;", "  "},
    {"SecondAmpRestartsTheReference", "&x&amp;", "&x&"},
    {"UnknownNameThenEntity", "&foo;&lt;", "&foo;<"},
    {"JapaneseAroundNbsp", Sj("価格&nbsp;1000円"), Sj("価格 1000円")},
};
INSTANTIATE_TEST_SUITE_P(Decoded, TextDecoding, testing::ValuesIn(kDecoded), kName);

// A numeric body may have three bytes at most: "x41" decodes, but "x041" and "0065" stay although
// their value is also 65. Values stop at 255, and a named reference needs its exact letter case
// and its semicolon.
const Row kUnchanged[] = {
    {"NamedInCapitals", "&AMP;", "&AMP;"},
    {"NamedWithoutSemicolonAtEnd", "x&amp", "x&amp"},
    {"NamedEndedByBlankIsNoMatch", "&amp b", "&amp b"},
    {"FourDigitBody", "&#0065;", "&#0065;"},
    {"FourByteHexBody", "&#x041;", "&#x041;"},
    {"ValueAbove255", "&#999;", "&#999;"},
    {"Value256", "&#256;", "&#256;"},
    {"NegativeValue", "&#-1;", "&#-1;"},
    {"EmptyBody", "&#;", "&#;"},
    {"NotANumber", "&#xG1;", "&#xG1;"},
    {"LoneAmpersand", "a & b", "a & b"},
    {"AmpersandAtTheEnd", "a&", "a&"},
    {"NumericWithoutEndAtTheEnd", "&#65", "&#65"},
};
INSTANTIATE_TEST_SUITE_P(Unchanged, TextDecoding, testing::ValuesIn(kUnchanged), kName);

}  // namespace
}  // namespace sorvik
