// The detail page reader: which text runs of a page become which fields of the book.
#include "books/detail_page.h"

#include <gmock/gmock.h>

#include <map>

#include "book_fixtures.h"
#include "books/book_fields.h"
#include "books/page_files.h"
#include "fake_run_form.h"
#include "support/text/cp932.h"

namespace sorvik {
namespace {

using test::Sj;

// The record's fields by name, shown in UTF-8 so a failure reads as Japanese.
std::map<std::string, std::string> Shown(const TBookData& book) {
  // The map is keyed by field name, so the rows can name fields in any order. Numbers arrive as
  // text too: a price of 1500 is compared as "1500", and a price that was not found as "0".
  std::map<std::string, std::string> out;
  for (const TBookField& f : BookFields(book)) out[std::string(f.Name)] = Cp932ToUtf8(f.Value);
  return out;
}

// The members are filled in order, and those with a default may be left off the end of a row. A
// row that sets stop must therefore spell out title and secondLine first, even when both are
// empty.
struct PageRow {
  const char* name;
  const char* page;                             // UTF-8; written to disk in code page 932
  std::map<std::string, std::string> expected;  // field -> UTF-8 value; fields not named are not checked
  // What the record holds before the page is read, as the list page would have left it. The reader
  // changes both values, so their start matters to the result.
  const char* title = "";
  const char* secondLine = "";
  bool stop = false;
  // GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the
  // bytes of the struct.
  friend void PrintTo(const PageRow& r, std::ostream* os) { *os << r.name; }
};

// All four instantiations share this class. Their prefixes keep the test names apart, so a row
// name has to be unique only within its own group.
class DetailPageTable : public testing::TestWithParam<PageRow> {};

TEST_P(DetailPageTable, FillsTheFields) {
  const PageRow& row = GetParam();
  test::FakeRunForm form;
  form.Stop = row.stop;
  TRunState state(form);
  state.Book.Title = Sj(row.title);
  state.Book.SecondLine = Sj(row.secondLine);
  const std::string path = (test::TestDir() / "detail.html").string();
  // The closing tag keeps the line end from adding a blank to the last text run.
  test::WriteBytes(path, Sj(std::string(row.page) + "</body>"));
  ParseDetailPage(state, path);
  const auto got = Shown(state.Book);
  // at() throws on a field name that BookFields does not give, so a misspelt name fails the row
  // instead of passing as an empty value. EXPECT_EQ lets the remaining fields be checked after a
  // mismatch.
  for (const auto& [field, value] : row.expected) EXPECT_EQ(got.at(field), value) << field;
}

// The bold tag divides the area: the run before it goes to YmText, where a later run replaces an
// earlier one, and the runs from it on are joined without a separator. In the dash row "題名", " 副題
// " and "巻" give "題名 副題 巻", since only the "--" runs are dropped and the blanks belong to the
// middle run. The price line ends the title and adds a full-width blank plus the text in its
// parentheses; the blank comes even without parentheses.
INSTANTIATE_TEST_SUITE_P(TitleArea, DetailPageTable,
                         testing::Values(
                             // Runs before the third table are not read; later tables change nothing.
                             PageRow{"ThirdTableOpensTheTitleArea",
                                     "<table>一<table>二<table>叢書<b>題名<table>続き",
                                     {{"YmText", "叢書"}, {"SecondLine", "題名続き"}, {"Title", "元　"}},
                                     "元"},
                             PageRow{"YmFontOpensItEarlierSecondRunWins",
                                     "<table><font class=ym>一</font>二<font class=tl><b>題名</b>",
                                     {{"YmText", "二"}, {"SecondLine", "題名"}}},
                             PageRow{"BlankRunBeforeTitleFontEmptiesYmText",
                                     "<font class=ym>叢書</font> <font class=tl><b>題名</b>",
                                     {{"YmText", ""}, {"SecondLine", "題名"}}},
                             PageRow{"TitleFontCollectsNothingBeforeBold",
                                     "<font class=tl>前<b>題名</b>",
                                     {{"YmText", ""}, {"SecondLine", "題名"}}},
                             PageRow{"DashSeparatorsLeftOutOtherRunsUntrimmed",
                                     "<font class=tl><b>題名</b>--<i> 副題 </i> -- <i>巻</i>",
                                     {{"SecondLine", "題名 副題 巻"}}},
                             PageRow{"DataLineAddsSeries",
                                     "<font class=tl><b>題名</b><br>本体1500円 20cm 238p (サンプル文庫)",
                                     {{"SecondLine", "題名　サンプル文庫"}, {"Title", "元　副"}},
                                     "元",
                                     "副"},
                             PageRow{"DataLineWithoutParenthesesEndsWithFullWidthBlank",
                                     "<font class=tl><b>題名</b><br>本体1500円 20cm 238p",
                                     {{"SecondLine", "題名　"}}},
                             PageRow{"TitleLineNotLongerKeepsTheListPageValues",
                                     "<font class=tl><b>題名</b>",
                                     {{"Title", "一覧の題名"}, {"SecondLine", "一覧の二行目"}},
                                     "一覧の題名",
                                     "一覧の二行目"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A run that is a category name opens this area. IsCategoryName refuses surrounding blanks, so "
// 小説 " matches only because the reader trims the run first. The next run is the author, with the
// reading cut out of the parentheses and its middle dot turned into a full-width blank. Each run
// after that replaces the publisher untrimmed, which is why "発売所 " wins over "東京書房", until a price
// line moves on to the data area.
INSTANTIATE_TEST_SUITE_P(
    AuthorArea, DetailPageTable,
    testing::Values(PageRow{"CategoryThenAuthorThenPublisher",
                            "<td> 小説 </td><td>山田太郎(ヤマダ・タロウ)</td><td>東京書房</td><td>発売所 </td>",
                            {{"Author", "山田太郎"}, {"AuthorReading", "ヤマダ　タロウ"}, {"Publisher", "発売所 "}}},
                    PageRow{"DetailSpellingOfReligion", "<td>宗教・民俗・人類</td><td>著者</td>", {{"Author", "著者"}}},
                    // A stop made before the reading (during the wait after the fetch) changes
                    // nothing: the page already fetched is read whole.
                    PageRow{"StopBeforeTheReadingChangesNothing",
                            "<td>小説</td><td>山田太郎(ヤマダ・タロウ)</td><td>東京書房</td>"
                            "<td>本体1500円 20cm 238p</td><td>分類：913</td>",
                            {{"Author", "山田太郎"},
                             {"AuthorReading", "ヤマダ　タロウ"},
                             {"Publisher", "東京書房"},
                             {"Price", "1500"},
                             {"SizeCm", "20"},
                             {"Pages", "238"},
                             {"Classification", "913"}},
                            "",
                            "",
                            true}),
    [](const auto& info) { return std::string(info.param.name); });

// The order of the runs counts here. An ISBN is taken only once a classification has been read,
// and its hyphens are dropped: 4-1234-5678-9 becomes 4123456789. A label and its value may stand
// in separate runs, "分類" and "：913", and still give 913. After the ISBN, a further label run is
// appended whole, label included, and KindCode falls to 0.
INSTANTIATE_TEST_SUITE_P(
    DataArea, DetailPageTable,
    testing::Values(PageRow{"DataLineNumbers",
                            "<td>本体1500円 20cm 238p</td>",
                            {{"Price", "1500"}, {"SizeCm", "20"}, {"Pages", "238"}}},
                    PageRow{"PriceWithThousandsSeparator", "<td>本体1,500円</td>", {{"Price", "0"}}},
                    PageRow{"ClassificationSplitOverTwoRuns",
                            "<td>本体1500円</td><td>分類</td><td>：913</td><td>4-1234-5678-9</td>",
                            {{"Classification", "913"}, {"Isbn", "4123456789"}}},
                    PageRow{"PaperbackMarkStaysInTheDetailValue",
                            "<td>本体1500円</td><td>分類：B913</td>",
                            {{"Classification", "B913"}, {"KindCode", "193"}}},
                    PageRow{"IsbnWithNoteAfterBlank",
                            "<td>本体1500円</td><td>分類：913</td><td>4-1234-5678-9 (注記)</td>",
                            {{"Isbn", "4123456789"}}},
                    PageRow{"Isbn13PrefixNotTaken",
                            "<td>本体1500円</td><td>分類：913</td><td>978-4-1234-5678-9</td>",
                            {{"Isbn", ""}}},
                    PageRow{"IsbnBeforeClassificationNotTaken",
                            "<td>本体1500円</td><td>4-1234-5678-9</td><td>分類：913</td>",
                            {{"Isbn", ""}}},
                    PageRow{"ClassificationLabelAfterIsbnAppendedAgain",
                            "<td>本体1500円</td><td>分類：913</td><td>4-1234-5678-9</td><td>分類：B2</td>",
                            {{"Classification", "913分類：B2"}, {"KindCode", "0"}}},
                    PageRow{"ZkFontWaitsForTheClassification",
                            "<font class=zk>前</font><td>分類：913</td>",
                            {{"Classification", "913"}, {"Description", ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs are joined as they stand, with commas, quotes and blanks kept. In the first row one table
// end opens the text and the next closes it, so "後" is lost. A price line or a category name also
// ends the description, and the reader then goes on in the area which that run opens.
INSTANTIATE_TEST_SUITE_P(
    Description, DetailPageTable,
    testing::Values(PageRow{"DataTableEndOpensItNextTableEndClosesIt",
                            "<td>本体1500円</td></table><td>説明, \"一\"</td><td> 二 </td></table><td>後</td>",
                            {{"Description", "説明, \"一\" 二 "}}},
                    PageRow{"RuleOpensItEvenBeforeTheDataArea",
                            "<table><table><table><hr>説明<b>続き</b>",
                            {{"Description", "説明続き"}, {"SecondLine", ""}}},
                    PageRow{"RunWithPriceWordGoesBackToTheDataArea",
                            "<hr>前<br>本体2000円 (文庫)<br>分類：913<br>後",
                            {{"Description", "前"}, {"Price", "2000"}, {"Classification", "913"}}},
                    PageRow{"CategoryNameGoesBackToTheAuthorArea",
                            "<hr>前<br>小説<br>著者(チョシャ)<br>版元",
                            {{"Description", "前"}, {"Author", "著者"}, {"Publisher", "版元"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The dump lists the fields in the order BookFields gives them, so a field that is added, renamed
// or moved changes the text and needs the same change in detail_sample.fields.
TEST(ParseDetailPage, SamplePageGivesEveryField) {
  test::FakeRunForm form;
  TRunState state(form);
  state.Book.Title = Sj("本の題名");
  state.Book.SecondLine = Sj("サンプル文庫");
  const std::string path = (test::TestDir() / "detail_sample.html").string();
  test::WriteBytes(path, test::Fixture("detail_sample.html"));
  ParseDetailPage(state, path);

  std::string dump;
  for (const TBookField& f : BookFields(state.Book)) dump += "FIELD\t" + std::string(f.Name) + "\t" + f.Value + "\n";
  // The whole dump is converted once; its labels and tabs are ASCII, which the conversion leaves
  // alone.
  EXPECT_EQ(Cp932ToUtf8(dump), test::FixtureUtf8("detail_sample.fields"));
}

// Neither path may exist here: none.html is never written in these tests, and the temporary detail
// page is written only by the test below.
TEST(ParseDetailPage, MissingPageFillsNothing) {
  test::FakeRunForm form;
  TRunState state(form);
  state.Book.Title = "t";
  ParseDetailPage(state, (test::TestDir() / "none.html").string());
  ParseDetailPage(state);  // the temporary detail page was never fetched
  EXPECT_EQ(state.Book.Title, "t");
  EXPECT_EQ(state.Book.SecondLine, "");
  EXPECT_EQ(state.Book.Price, 0);
}

TEST(ParseDetailPage, ReadsTheTemporaryDetailPageByDefault) {
  test::FakeRunForm form;
  TRunState state(form);
  // The price line opens the data area by itself, with no table, category or title before it, so
  // one cell is enough to show which file was read.
  test::WriteBytes(DetailPagePath(), Sj("<td>本体800円</td>"));
  ParseDetailPage(state);
  EXPECT_EQ(state.Book.Price, 800);
}

}  // namespace
}  // namespace sorvik
