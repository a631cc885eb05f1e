// Laying the list line over the record: which fields are taken, the ISBN fallback, the kind code.
#include "books/list_line.h"

#include <gmock/gmock.h>

#include "fake_run_form.h"

namespace sorvik {
namespace {

using test::Sj;

// The record as the detail page left it, in UTF-8; then the fields expected after the overlay.
struct Book {
  // Rows fill these by position and leave out the tail, which then stays empty or 0. A new member
  // belongs at the end; in the middle it would shift the values of the existing rows.
  const char* isbn = "";
  const char* author = "";
  const char* publisher = "";
  std::int32_t price = 0;
  std::int32_t kindCode = 0;
  const char* classification = "";
  const char* secondLine = "";
};

struct OverlayRow {
  const char* name;
  const char* listLine;  // UTF-8
  Book detail;
  Book expected;
  friend void PrintTo(const OverlayRow& r, std::ostream* os) { *os << r.name; }
};

TBookData Record(const Book& b) {
  TBookData d;
  d.Isbn = Sj(b.isbn);
  d.Author = Sj(b.author);
  d.Publisher = Sj(b.publisher);
  d.Price = b.price;
  d.KindCode = b.kindCode;
  d.Classification = Sj(b.classification);
  d.SecondLine = Sj(b.secondLine);
  return d;
}

class OverlayTable : public testing::TestWithParam<OverlayRow> {};

TEST_P(OverlayTable, GivesTheFields) {
  const OverlayRow& row = GetParam();
  TBookData book = Record(row.detail);
  OverlayListLine(Sj(row.listLine), book);
  // Built by the same Record as the input, so both sides are code page 932. A value left out of
  // expected means empty or 0, not unchanged: a detail value that survives the overlay must be
  // repeated there, as the コミック rows do with the second line.
  const TBookData want = Record(row.expected);
  EXPECT_EQ(book.Isbn, want.Isbn);
  EXPECT_EQ(book.Author, want.Author);
  EXPECT_EQ(book.Publisher, want.Publisher);
  EXPECT_EQ(book.Price, want.Price);
  EXPECT_EQ(book.KindCode, want.KindCode);
  EXPECT_EQ(book.Classification, want.Classification);
  EXPECT_EQ(book.SecondLine, want.SecondLine);
}

// Author, publisher, price, classification, a fifth field that is dropped, and the rest as ISBN.
// The publisher is cut at the slash, B913 becomes 913 with kind code 193, and the ISBN loses its
// note and hyphens.
constexpr const char* kFullLine = "山田太郎;東京書房/発売 ;1500円;B913;x;4-1234-5678-9 注記";
// Its ISBN is not blank, so the fallback must leave it alone; its kind code is 0, so one may still
// be worked out.
const Book kFromDetail{"4000000000", "詳細著者", "詳細社", 1200, 0, "210", ""};

// Fields are taken from the left until an empty one, but one cut down to nothing, like " /発売",
// still replaces the detail value. With a leading semicolon no field is taken and the ISBN falls
// back to the whole line, whose first ten bytes are ";東京書房;" (1 + 8 + 1). A kind code already set
// is kept; otherwise コミック in the second line gives 79 before 文庫 or a leading B can give 193.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverlayTable,
    testing::Values(
        OverlayRow{
            "EveryFieldTakenNoDetailPage", kFullLine, {}, {"4123456789", "山田太郎", "東京書房", 1500, 193, "913"}},
        OverlayRow{"ListFieldsReplaceDetailValuesButNotItsIsbn",
                   kFullLine,
                   kFromDetail,
                   {"4000000000", "山田太郎", "東京書房", 1500, 193, "913"}},
        OverlayRow{
            "IsbnOfBlanksCountsAsNone", kFullLine, {"  "}, {"4123456789", "山田太郎", "東京書房", 1500, 193, "913"}},
        OverlayRow{"LeadingSemicolonTakesNothing",
                   ";東京書房;1500円;913;x;4-1234-5678-9",
                   {"", "詳細著者", "詳細社", 1200, 0, "210"},
                   {";東京書房;", "詳細著者", "詳細社", 1200, 0, "210"}},
        OverlayRow{"NoSemicolonOnlyTheIsbnFallback", "4-1234-5678-9 注記", kFromDetail, kFromDetail},
        OverlayRow{"NoSemicolonFallbackReadsTheWholeLine", " 4-1234-5678-9 注記", {}, {"4123456789"}},
        OverlayRow{"EmptyFieldEndsTheTaking",
                   "山田太郎;;1500円;913;x;4-1",
                   kFromDetail,
                   {"4000000000", "山田太郎", "詳細社", 1200, 0, "210"}},
        OverlayRow{"PriceWithThousandsSeparatorIsZero",
                   "著;社;1,500円;913;",
                   kFromDetail,
                   {"4000000000", "著", "社", 0, 0, "913"}},
        OverlayRow{"PriceWithoutYenIsZero", "著;社;1500;913;", kFromDetail, {"4000000000", "著", "社", 0, 0, "913"}},
        OverlayRow{"PublisherCutToNothingStillReplaces",
                   "著; /発売;1500円;",
                   kFromDetail,
                   {"4000000000", "著", "", 1500, 0, "210"}},
        OverlayRow{"ComicBeatsPaperbackInTheSecondLine",
                   "著;社;",
                   {"", "", "", 0, 0, "", "コミック文庫"},
                   {"", "著", "社", 0, 79, "", "コミック文庫"}},
        OverlayRow{"ComicInTheSecondLineBeatsBFromTheListLine",
                   "著;社;1500円;B913;",
                   {"", "", "", 0, 0, "", "コミック版"},
                   {"", "著", "社", 1500, 79, "913", "コミック版"}},
        OverlayRow{"PaperbackInTheSecondLine",
                   "著;",
                   {"", "", "", 0, 0, "", "サンプル文庫"},
                   {"", "著", "", 0, 193, "", "サンプル文庫"}},
        OverlayRow{"DetailKindCodeKept", "著;", {"", "", "", 0, 193}, {"", "著", "", 0, 193}},
        OverlayRow{"FifthFieldDroppedRestIsTheIsbn", "a;b;1円;c;ignored;4-9", {}, {"49", "a", "b", 1, 0, "c"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sorvik
