// The list page scanner: which entries reach the writer, with which pieces, and when it stops.
#include "books/list_page_scanner.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "allocation_budget.h"
#include "book_fixtures.h"
#include "books/page_files.h"
#include "fake_run_form.h"
#include "htmlpars/html_parser.h"
#include "support/text/cp932.h"

namespace sorvik {
namespace {

using test::Sj;
using testing::ElementsAre;
using testing::IsEmpty;

// One call of the writer, as the writer saw it, in UTF-8.
struct Entry {
  std::string url, title, secondLine, listLine;
  bool operator==(const Entry&) const = default;
  friend void PrintTo(const Entry& e, std::ostream* os) {
    *os << "{" << e.url << " | " << e.title << " | " << e.secondLine << " | " << e.listLine << "}";
  }
};

std::vector<Entry> Scan(std::string pageUtf8, TRunState& state) {
  const std::string path = (test::TestDir() / "list.html").string();
  // The closing tag keeps the line end from adding a blank to the last text run.
  test::WriteBytes(path, Sj(pageUtf8 + "</body>"));
  std::vector<Entry> seen;
  ScanListFile(path, "cat", state, [&](const std::string& line, const std::string& category, TRunState& s) {
    EXPECT_EQ(category, "cat");
    seen.push_back(
        {Cp932ToUtf8(s.Book.DetailUrl), Cp932ToUtf8(s.Book.Title), Cp932ToUtf8(s.Book.SecondLine), Cp932ToUtf8(line)});
  });
  return seen;
}

struct ScanRow {
  const char* name;
  const char* page;  // UTF-8
  std::vector<Entry> expected;
  friend void PrintTo(const ScanRow& r, std::ostream* os) { *os << r.name; }
};

class ListPageTable : public testing::TestWithParam<ScanRow> {};

TEST_P(ListPageTable, HandsOnTheEntries) {
  test::FakeRunForm form;
  TRunState state(form);
  EXPECT_EQ(Scan(GetParam().page, state), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListPageTable,
    testing::Values(
        ScanRow{"TwoEntriesEachWithItsOwnPieces",
                "【新刊】<a href=u1>題一</a><br>副一<br>列一<a href=u2>題二</a><br>副二<br>列二",
                {{"u1", "題一", "副一", "列一"}, {"u2", "題二", "副二", "列二"}}},
        ScanRow{"LinkBeforeTheHeadingPassedOver",
                "<a href=u0>戻る</a>前文<br>【新刊】<a href=u1>題一</a><br>列一",
                {{"u1", "題一", "", "列一"}}},
        ScanRow{"NoHeadingNoBooks", "<a href=u1>題一</a><br>副一<br>列一", {}},
        ScanRow{
            "HeadingRunItselfNotCollected", "【新刊】小説<a href=u1>題一</a><br>列一", {{"u1", "題一", "", "列一"}}},
        // The first entry's title also holds what stood since the last line break.
        ScanRow{"FirstTitleTakesTextSinceTheLastBreak",
                "【新刊】<br>前文<a href=u1>題一</a><br>列一",
                {{"u1", "前文題一", "", "列一"}}},
        ScanRow{"LaterOfTwoHrefsWins", "【新刊】<a href=u1 href=u2>題一</a><br>列一", {{"u2", "題一", "", "列一"}}},
        ScanRow{"LinkWithoutHrefKeepsTheAddressBefore",
                "【新刊】<a href=u1>題一</a><br>列一<a name=x>題二</a><br>列二",
                {{"u1", "題一", "", "列一"}, {"u1", "題二", "", "列二"}}},
        // The bare link neither starts an entry nor hands one on; its text joins the pending text.
        ScanRow{
            "LinkWithoutAttributesIsJustText", "【新刊】<a href=u1>題<a>一</a><br>列一", {{"u1", "題一", "", "列一"}}},
        ScanRow{"EachLineBreakReplacesTheSecondLine",
                "【新刊】<a href=u1>題一</a><br>一<br>二<br>三",
                {{"u1", "題一", "二", "三"}}},
        // A list line followed by a break becomes the second line, and the list line is empty.
        ScanRow{"BreakAfterTheListLineLeavesItEmpty",
                "【新刊】<a href=u1>題一</a><br>副一<br>列一<br><a href=u2>題二</a><br>列二",
                {{"u1", "題一", "列一", ""}, {"u2", "題二", "", "列二"}}},
        ScanRow{"LinkWithNoTitleHandsNothingOn", "【新刊】<a href=u1></a><br>列一", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScanListFile, SamplePageGivesBothEntries) {
  test::FakeRunForm form;
  TRunState state(form);
  const std::string path = (test::TestDir() / "list_two_entries.html").string();
  test::WriteBytes(path, test::Fixture("list_two_entries.html"));
  std::string dump;
  ScanListFile(path, "", state, [&](const std::string& line, const std::string&, TRunState& s) {
    dump += "ENTRY\t" + s.Book.DetailUrl + "\t" + s.Book.Title + "\t" + s.Book.SecondLine + "\t" + line + "\n";
  });
  EXPECT_EQ(Cp932ToUtf8(dump), test::FixtureUtf8("list_two_entries.entries"));
}

TEST(ScanListFile, HandlesMessagesAfterEveryItem) {
  test::FakeRunForm form;
  TRunState state(form);
  Scan("a<br>【新刊】<a href=u1>題一</a>", state);  // six items and the closing tag
  EXPECT_EQ(form.ProcessMessagesCalls, 7);
}

TEST(ScanListFile, SkipBeforeTheFirstItemLooksAtNothing) {
  test::FakeRunForm form;
  form.Skip = true;
  TRunState state(form);
  state.Book.Title = "old";
  EXPECT_THAT(Scan("【新刊】<a href=u1>題一</a><br>列一", state), IsEmpty());
  EXPECT_EQ(form.ProcessMessagesCalls, 0);
  EXPECT_EQ(state.Book.Title, "");
}

// The whole path with the real writer: the book master file lies above the plug-in's folder.
class ScanListPageTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(form.ExeDir);
    masterPath = form.ExeDir + "../QuirvoMas.csv";
    // Cases may share one process (on Windows they do): each starts without the files of another.
    for (const std::string& f : {masterPath, ListPagePath(), DetailPagePath()}) std::filesystem::remove(f);
    form.Pages["u1"] = Sj("<td>本体1200円</td><hr>一の説明</td>");
    form.Pages["u2"] = Sj("<td>本体900円</td><hr>二の説明</td>");
  }
  void WriteListPage(const std::string& utf8) { test::WriteBytes(ListPagePath(), Sj(utf8 + "</body>")); }
  std::string Master() { return std::filesystem::exists(masterPath) ? Cp932ToUtf8(test::ReadBytes(masterPath)) : ""; }

  // Items: 0 heading, 1 A, 2 title, 3 /A, 4 BR, 5 second line, 6 BR, 7 list line, 8 A, ...
  static constexpr const char* kTwoBooks =
      "【新刊】<a href=u1>題一</a><br>副一<br>著一;<a href=u2>題二</a><br>副二<br>著二;";

  test::FakeRunForm form;
  TRunState state{form};
  std::string masterPath;
};

TEST_F(ScanListPageTest, WritesEveryBookAndRemovesTheDetailPage) {
  WriteListPage(kTwoBooks);
  ScanListPage(Sj("小説"), state);
  EXPECT_EQ(Master(),
            "\"\",\"題一\",\"\",\"著一\",\"\",\"副一\",\"\",1200,0,小説,,18991230,0,0,\"一の説明\",\"u1\"\r\n"
            "\"\",\"題二\",\"\",\"著二\",\"\",\"副二\",\"\",900,0,小説,,18991230,0,0,\"二の説明\",\"u2\"\r\n");
  EXPECT_THAT(form.Memo, ElementsAre(Sj("題一"), Sj("題二")));
  EXPECT_FALSE(std::filesystem::exists(DetailPagePath()));
}

TEST_F(ScanListPageTest, StopAfterTheListLineStillWritesThatBookFromItsListLine) {
  WriteListPage(kTwoBooks);
  form.OnProcessMessages = [&](int call) { form.Stop = form.Stop || call == 8; };
  ScanListPage(Sj("小説"), state);
  // The fetch was refused, so the line holds the list page's pieces alone.
  EXPECT_THAT(form.Downloads, ElementsAre("u1"));
  EXPECT_EQ(Master(), "\"\",\"題一\",\"\",\"著一\",\"\",\"副一\",\"\",0,0,小説,,18991230,0,0,\"\",\"u1\"\r\n");
}

TEST_F(ScanListPageTest, StopDuringADetailFetchWritesThatBookAndNothingMore) {
  WriteListPage(kTwoBooks);
  form.OnDownload = [&](const std::string&) {
    form.Stop = true;  // the abort makes the fetch fail
    return false;
  };
  ScanListPage(Sj("小説"), state);
  EXPECT_THAT(form.Downloads, ElementsAre("u1"));
  EXPECT_EQ(Master(), "\"\",\"題一\",\"\",\"著一\",\"\",\"副一\",\"\",0,0,小説,,18991230,0,0,\"\",\"u1\"\r\n");
  EXPECT_EQ(state.Book.Title, "");
}

TEST_F(ScanListPageTest, SkipDuringTheScanStillFetchesTheCollectedBook) {
  WriteListPage(kTwoBooks);
  form.OnProcessMessages = [&](int call) { form.Skip = form.Skip || call == 8; };
  ScanListPage(Sj("小説"), state);
  EXPECT_THAT(form.Downloads, ElementsAre("u1"));
  EXPECT_EQ(Master(),
            "\"\",\"題一\",\"\",\"著一\",\"\",\"副一\",\"\",1200,0,小説,,18991230,0,0,\"一の説明\",\"u1\"\r\n");
}

TEST_F(ScanListPageTest, MissingListPageDoesNothingAtAll) {
  test::WriteBytes(DetailPagePath(), "stale");
  ScanListPage(Sj("小説"), state);
  EXPECT_TRUE(std::filesystem::exists(DetailPagePath()));
  EXPECT_THAT(form.Downloads, IsEmpty());
  EXPECT_FALSE(std::filesystem::exists(masterPath));
}

TEST_F(ScanListPageTest, APageTooLargeForMemoryFailsBeforeAnyBookIsWritten) {
  // Two books, then a tag every three bytes: the lines fit under the cap, the nodes do not.
  std::string page = kTwoBooks;
  for (int i = 0; i < 100000; ++i) page += "<b>";
  WriteListPage(page);
  test::WriteBytes(DetailPagePath(), "stale");
  {
    test::TAllocationBudget budget(1024 * 1024);
    EXPECT_THROW(ScanListPage(Sj("小説"), state), EPageOutOfMemory);
  }
  EXPECT_THAT(form.Downloads, IsEmpty());
  EXPECT_FALSE(std::filesystem::exists(masterPath));
  EXPECT_FALSE(std::filesystem::exists(DetailPagePath()));
}

TEST_F(ScanListPageTest, MasterFileFailureEndsTheScanAfterTheCleanUp) {
  WriteListPage(kTwoBooks);
  std::filesystem::create_directory(masterPath);  // a folder where the file belongs
  EXPECT_THROW(ScanListPage(Sj("小説"), state), std::system_error);
  EXPECT_THAT(form.Downloads, ElementsAre("u1"));  // the second book was never reached
  EXPECT_FALSE(std::filesystem::exists(DetailPagePath()));
  EXPECT_THAT(form.Memo, IsEmpty());
}

}  // namespace
}  // namespace sorvik
