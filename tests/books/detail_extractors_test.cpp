// The detail page's field extractors, one text run in, one value out.
#include "books/detail_extractors.h"

#include <gmock/gmock.h>

#include <functional>

#include "fake_run_form.h"

namespace sorvik {
namespace {

using test::Sj;

// Names the extractor a row runs. A new value needs its own case in CutTheirValue's switch:
// without one, got stays empty, and a row that expects "" would pass with nothing tested.
enum class Which { AuthorName, AuthorReading, Parenthesized, Isbn };

struct TextRow {
  // Also becomes the last part of the GoogleTest case name, so it must be unique within its table
  // and made of ASCII letters and digits.
  const char* name;
  Which which;
  const char* input;     // UTF-8
  const char* expected;  // UTF-8
  // GoogleTest finds this by argument-dependent lookup; without it a failing row would be shown as
  // a dump of the struct's bytes.
  friend void PrintTo(const TextRow& r, std::ostream* os) { *os << r.name; }
};

class TextExtractors : public testing::TestWithParam<TextRow> {};

TEST_P(TextExtractors, CutTheirValue) {
  const TextRow& row = GetParam();
  const std::string t = Sj(row.input);
  std::string got;
  switch (row.which) {
    case Which::AuthorName:
      got = ExtractAuthorName(t);
      break;
    case Which::AuthorReading:
      got = ExtractAuthorReading(t);
      break;
    case Which::Parenthesized:
      got = ExtractParenthesized(t);
      break;
    case Which::Isbn:
      got = NormalizeIsbn(t);
      break;
  }
  // Both sides are code page 932 bytes here, so a failure message is hard to read as Japanese; the
  // row's name tells which case it was.
  EXPECT_EQ(got, Sj(row.expected));
}

// Several rows fix an order of steps. In "( ・ヤマダ・ )" the dots become full-width blanks first and
// the trimming comes after; the other way round, a blank would stay at both ends. An ISBN is cut
// at its first blank, so a leading blank leaves nothing, while "4-1234-5678-9 (注記)" loses the note
// and then its hyphens. The limit of ten bytes counts what is left without hyphens:
// 978-4-1234-5678-9 gives 9784123456.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextExtractors,
    testing::Values(
        TextRow{"NameBeforeParenthesis", Which::AuthorName, "山田太郎(ヤマダ・タロウ)", "山田太郎"},
        TextRow{"NameTrimmed", Which::AuthorName, "　山田太郎 (ヤマダ)", "山田太郎"},
        TextRow{"NameWithoutParenthesisIsAll", Which::AuthorName, "山田太郎／著　", "山田太郎／著"},
        TextRow{"ReadingDotsBecomeFullWidthBlanks", Which::AuthorReading, "山田太郎(ヤマダ・タロウ)", "ヤマダ　タロウ"},
        TextRow{"ReadingTrimmed", Which::AuthorReading, "著( ・ヤマダ・ )", "ヤマダ"},
        TextRow{"ReadingWithoutParenthesis", Which::AuthorReading, "山田太郎", ""},
        TextRow{"ReadingWithoutClosingParenthesis", Which::AuthorReading, "山田(ヤマダ", ""},
        TextRow{"ReadingClosingBeforeOpening", Which::AuthorReading, "山田)ヤマダ(タロウ", ""},
        // After a single-byte character, pairing bytes blindly would straddle characters and
        // miss this dot; walking by characters replaces it.
        TextRow{"DotAfterSingleByteCharacterReplaced", Which::AuthorReading, "著(Aヤマダ・タロウ)", "Aヤマダ　タロウ"},
        // メ is 0x83 0x81 and E is 0x45: blind pairs after the "A" would read 0x81 0x45 as a dot.
        TextRow{"NoFalseDotAcrossCharacters", Which::AuthorReading, "著(AメEX)", "AメEX"},
        TextRow{"SeriesInParentheses", Which::Parenthesized, "本体1500円 20cm 238p (サンプル文庫)", "サンプル文庫"},
        TextRow{"SeriesTrimmed", Which::Parenthesized, "本体1500円 (　叢書 )", "叢書"},
        TextRow{"NoSeries", Which::Parenthesized, "本体1500円 20cm 238p", ""},
        TextRow{"IsbnHyphensDroppedNoteCut", Which::Isbn, "4-1234-5678-9 (注記)", "4123456789"},
        TextRow{"IsbnCutAtTenBytes", Which::Isbn, "978-4-1234-5678-9", "9784123456"},
        TextRow{"IsbnLeadingBlankGivesNothing", Which::Isbn, " 4-1234-5678-9", ""},
        TextRow{"IsbnEmpty", Which::Isbn, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

enum class Number { Price, SizeCm, Pages };

struct NumberRow {
  const char* name;
  Number which;
  const char* input;  // UTF-8
  std::int32_t expected;
  friend void PrintTo(const NumberRow& r, std::ostream* os) { *os << r.name; }
};

class NumberExtractors : public testing::TestWithParam<NumberRow> {};

TEST_P(NumberExtractors, ReadTheirNumber) {
  const NumberRow& row = GetParam();
  const std::string t = Sj(row.input);
  // Zero is also what the extractors give when they find no number, so a row that expects 0 cannot
  // reveal a missing case in this switch; the rows with other values do.
  std::int32_t got = 0;
  switch (row.which) {
    case Number::Price:
      got = ExtractPrice(t);
      break;
    case Number::SizeCm:
      got = ExtractSizeCm(t);
      break;
    case Number::Pages:
      got = ExtractPages(t);
      break;
  }
  EXPECT_EQ(got, row.expected);
}

// Holds three numbers, so the rows using it show that each extractor picks its own: the price
// follows the four bytes of 本体 and ends at 円, the size ends at "cm", the page count at "p".
constexpr const char* kDataLine = "本体1500円 20cm 238p (サンプル文庫)";

// A piece that is not a number as a whole gives 0, not its leading digits: "1,500" is 0, not 1.
// The size is the piece directly before "cm", so "B6 21cm" gives 21, and "20 cm" gives 0 because a
// blank leaves that piece empty. The page marker is looked for after "cm" when there is one, which
// is why "238p 20cm" has no pages.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberExtractors,
    testing::Values(NumberRow{"Price", Number::Price, kDataLine, 1500},
                    NumberRow{"Size", Number::SizeCm, kDataLine, 20}, NumberRow{"Pages", Number::Pages, kDataLine, 238},
                    NumberRow{"PriceWithThousandsSeparator", Number::Price, "本体1,500円", 0},
                    NumberRow{"PriceWithoutYen", Number::Price, "本体1500", 0},
                    // The first four bytes are taken to be "本体" whatever they are.
                    NumberRow{"PriceAfterOtherFourBytes", Number::Price, "定価1200円", 1200},
                    NumberRow{"PriceWhenYenComesFirst", Number::Price, "円", 0},
                    NumberRow{"SizeWithoutCm", Number::SizeCm, "本体1500円 238p", 0},
                    NumberRow{"SizeTakesLastPieceBeforeCm", Number::SizeCm, "本体1500円 B6 21cm", 21},
                    NumberRow{"SizeWithBlankBeforeCmIsZero", Number::SizeCm, "本体1500円 20 cm", 0},
                    NumberRow{"SizeWithoutYenStartsAtSecondByte", Number::SizeCm, "x21cm", 21},
                    NumberRow{"PagesWithoutP", Number::Pages, "本体1500円 20cm", 0},
                    NumberRow{"PagesWithoutCm", Number::Pages, "本体1500円 238p", 238},
                    // パ is 0x83 0x70: its second byte is not the marker "p".
                    NumberRow{"PagesMarkerNotInsideACharacter", Number::Pages, "本体1500円 パズル 20cm 238p", 238},
                    NumberRow{"PagesFullWidthBlankTrimmed", Number::Pages, "本体1500円 20cm 238　p", 238},
                    NumberRow{"PagesBeforeCmIsZero", Number::Pages, "238p 20cm", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sorvik
