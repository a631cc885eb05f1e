// WriteBookRecord as a whole: the fetch, the wait, the detail page, the line, the memo, the file.
#include "books/book_master_writer.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "allocation_budget.h"
#include "book_fixtures.h"
#include "book_writer_fixture.h"
#include "books/book_master_writer.h"
#include "books/page_files.h"
#include "fake_run_form.h"
#include "support/files/path_join.h"
#include "support/text/cp932.h"
#include "support/time/date_time.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;
using test::Sj;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr const char* kUrl = "http://www.example.jp/trc/d/4123456789.htm";
const std::string kListLine = Sj("山田太郎;東京書房/発売 ;1500円;B913;x;4-1234-5678-9 注記");

// Whether another writer could have the book master file now: it is kept out while the file is open.
bool AnotherWriterGetsIn(const std::string& path) {
  TBookMasterFile other(path);
  try {
    other.Open();
  } catch (const std::system_error&) {
    return false;
  }
  other.Close();
  return true;
}

// A book master file whose disk is full: refuses the line.
class FullDiskSink : public TBookLineSink {
 public:
  void Append(std::string_view) override { throw std::system_error(ENOSPC, std::generic_category(), "full"); }
};

class WriteBookRecordTest : public test::BookWriterFixture {
 protected:
  void SetUp() override {
    BookWriterFixture::SetUp();
    state.ReleaseDate = EncodeDate(2003, 4, 8);
    state.Book.DetailUrl = kUrl;
    state.Book.Title = Sj("本の題名");
  }
  // The golden line of a fixture, as the file holds it.
  static std::string GoldenLine(const std::string& name) {
    std::string g = test::Fixture(name);
    return g.substr(5, g.size() - 6) + "\r\n";
  }
};

TEST_F(WriteBookRecordTest, FailedFetchWritesTheBookFromItsListLine) {
  state.Book.SecondLine = Sj("ハードカバー");
  WriteBookRecord(kListLine, Sj("小説"), state);
  EXPECT_EQ(Master(), GoldenLine("no_detail_page.line"));
  EXPECT_THAT(form.Downloads, ElementsAre(kUrl));
  EXPECT_EQ(form.Waits, 1);
  EXPECT_THAT(form.Memo, ElementsAre(Sj("本の題名")));
  EXPECT_THAT(form.Log, ElementsAre(std::string(kUrl) + Sj("の詳細ページを失敗、一覧の行から書き込みます")));
}

// The program as shipped asks the site for no more than a page a second (the end-to-end suite's
// own copy of it links a shorter spacing instead).
TEST_F(WriteBookRecordTest, EachFetchIsFollowedByAWholeSecond) {
  struct RecordingWaits : test::FakeRunForm {
    void Wait(double seconds) override {
      FakeRunForm::Wait(seconds);
      waited.push_back(seconds);
    }
    std::vector<double> waited;
  } recording;
  TRunState recorded{recording};
  recorded.ReleaseDate = state.ReleaseDate;
  recorded.Book = state.Book;
  fs::create_directories(recording.ExeDir);
  WriteBookRecord(kListLine, Sj("小説"), recorded);
  recording.Pages[kUrl] = test::Fixture("detail_sample.html");
  WriteBookRecord(kListLine, Sj("小説"), recorded);
  EXPECT_THAT(recording.waited, ElementsAre(1.0, 1.0));
}

TEST_F(WriteBookRecordTest, FetchedDetailPageFillsTheRestOfTheLine) {
  state.Book.SecondLine = Sj("サンプル文庫");
  form.Pages[kUrl] = test::Fixture("detail_sample.html");
  WriteBookRecord(kListLine, Sj("小説"), state);
  EXPECT_EQ(Master(), GoldenLine("detail_sample.line"));
  EXPECT_EQ(form.Waits, 1);
  EXPECT_THAT(form.Memo, ElementsAre(Sj("本の題名　サンプル文庫")));
  EXPECT_THAT(form.Log, IsEmpty());
  // The detail page stays until the next book or the end of the list page.
  EXPECT_TRUE(fs::exists(DetailPagePath()));
}

TEST_F(WriteBookRecordTest, DetailPageTooLargeForMemoryWritesTheBookFromItsListLine) {
  state.Book.SecondLine = Sj("ハードカバー");
  // The sample's fields, then a tag every three bytes: the lines fit under the cap, the nodes do
  // not, so nothing of the page reaches the line.
  std::string page = test::Fixture("detail_sample.html");
  for (int i = 0; i < 100000; ++i) page += "<b>";
  form.Pages[kUrl] = page;
  {
    test::TAllocationBudget budget(1024 * 1024);
    WriteBookRecord(kListLine, Sj("小説"), state);
  }
  EXPECT_EQ(Master(), GoldenLine("no_detail_page.line"));
  EXPECT_THAT(form.Memo, ElementsAre(Sj("本の題名")));
  EXPECT_THAT(form.Log, ElementsAre(std::string(kUrl) +
                                    Sj("の詳細ページを読めません、一覧の行から書き込みます: メモリが足りません")));
}

// Stop, Skip or a close pressed during the wait after the fetch: the page is in hand and is read
// whole, so the line is the one a run that went on writes.
struct WaitRequestRow {
  const char* name;
  bool stop, skip;
  friend void PrintTo(const WaitRequestRow& r, std::ostream* os) { *os << r.name; }
};

class RequestDuringTheWait : public testing::TestWithParam<WaitRequestRow> {};

TEST_P(RequestDuringTheWait, WritesTheLineOfARunThatWentOn) {
  struct PressingInTheWait : test::FakeRunForm {
    void Wait(double seconds) override {
      FakeRunForm::Wait(seconds);
      Stop = Stop || press.stop;
      Skip = Skip || press.skip;
    }
    WaitRequestRow press{};
  } form;
  form.press = GetParam();
  const std::string master = form.ExeDir + "../QuirvoMas.csv";
  fs::create_directories(form.ExeDir);
  fs::remove(master);
  TRunState state(form);
  state.ReleaseDate = EncodeDate(2003, 4, 8);
  state.Book.DetailUrl = kUrl;
  state.Book.Title = Sj("本の題名");
  state.Book.SecondLine = Sj("サンプル文庫");
  form.Pages[kUrl] = test::Fixture("detail_sample.html");
  WriteBookRecord(kListLine, Sj("小説"), state);
  const std::string golden = test::Fixture("detail_sample.line");
  EXPECT_EQ(Cp932ToUtf8(test::ReadBytes(master)), Cp932ToUtf8(golden.substr(5, golden.size() - 6) + "\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Cases, RequestDuringTheWait,
                         testing::Values(WaitRequestRow{"Stop", true, false}, WaitRequestRow{"Skip", false, true},
                                         WaitRequestRow{"Both", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- A failure that may pass: the page asked for once more -------------------------------------

// A detail page whose first `failing` fetches fail with `failure`; the book's line and the waits
// are compared with a run on a healthy site (a page, then one spacing).
struct RetryRow {
  const char* name;
  TPageFailure failure;
  int failing;
  std::vector<std::string> fetches;  // "page" per fetch made
  std::vector<double> waits;
  const char* line;  // the golden line's fixture; kFromTheList: the list line's
  bool logged;       // the log says the line came from the list
  friend void PrintTo(const RetryRow& r, std::ostream* os) { *os << r.name; }
};

constexpr const char* kFromTheList = "";

// The line of a book written from its list line, its second line the sample's.
std::string ListLineGolden() {
  std::string g = test::Fixture("no_detail_page.line");
  g = g.substr(5, g.size() - 6) + "\r\n";
  return g.replace(g.find(Sj("ハードカバー")), Sj("ハードカバー").size(), Sj("サンプル文庫"));
}

TPageFailure Passing(const char* reason, int retryAfter = -1) {
  TPageFailure f{Sj(reason), false, false};
  f.MayPass = true;
  f.RetryAfterSeconds = retryAfter;
  return f;
}

struct FailingAtFirst : test::FakeRunForm {
  int DownloadFile(const std::string& url, const std::string& fileName) override {
    if (calls++ < failing) {
      Downloads.push_back(url);
      LastFailure = failure;
      std::filesystem::remove(fileName);
      return 0;
    }
    return FakeRunForm::DownloadFile(url, fileName);
  }
  void Wait(double seconds) override {
    FakeRunForm::Wait(seconds);
    waited.push_back(seconds);
    if (stopInWait == static_cast<int>(waited.size())) Stop = true;
  }
  TPageFailure failure;
  int failing = 0;
  int calls = 0;
  int stopInWait = 0;  // the wait (1-based) during which Stop is pressed; 0: none
  std::vector<double> waited;
};

class DetailPageRetry : public testing::TestWithParam<RetryRow> {
 protected:
  void SetUp() override {
    fs::create_directories(form.ExeDir);
    master = form.ExeDir + "../QuirvoMas.csv";
    fs::remove(master);
    state.ReleaseDate = EncodeDate(2003, 4, 8);
    state.Book.DetailUrl = kUrl;
    state.Book.Title = Sj("本の題名");
    state.Book.SecondLine = Sj("サンプル文庫");
    form.Pages[kUrl] = test::Fixture("detail_sample.html");
  }
  FailingAtFirst form;
  TRunState state{form};
  std::string master;
};

const RetryRow kRetryRows[] = {
    {"HealthySite", {}, 0, {kUrl}, {1.0}, "detail_sample.line", false},
    {"A503Once",
     Passing("サーバーの応答が 503 Service Unavailable でした"),
     1,
     {kUrl, kUrl},
     {1.0, 4.0, 1.0},
     "detail_sample.line",
     false},
    {"ATimeOutOnce",
     Passing("60 秒間応答がないため打ち切りました"),
     1,
     {kUrl, kUrl},
     {1.0, 4.0, 1.0},
     "detail_sample.line",
     false},
    {"AResetOnce", Passing("接続が途中で切れました"), 1, {kUrl, kUrl}, {1.0, 4.0, 1.0}, "detail_sample.line", false},
    // The site's own wait is kept up to a minute, and never shortens the pause below a few seconds.
    {"RetryAfterHonoured",
     Passing("サーバーの応答が 503 Busy でした", 30),
     1,
     {kUrl, kUrl},
     {1.0, 29.0, 1.0},
     "detail_sample.line",
     false},
    {"RetryAfterPastAMinute",
     Passing("サーバーの応答が 429 Slow Down でした", 3600),
     1,
     {kUrl, kUrl},
     {1.0, 59.0, 1.0},
     "detail_sample.line",
     false},
    {"RetryAfterShorterThanThePause",
     Passing("サーバーの応答が 503 Busy でした", 1),
     1,
     {kUrl, kUrl},
     {1.0, 4.0, 1.0},
     "detail_sample.line",
     false},
    // Still failing at the second try: the list line, as a lasting failure gives at once.
    {"FailingTwice", Passing("サーバーの応答が 503 Busy でした"), 2, {kUrl, kUrl}, {1.0, 4.0, 1.0}, kFromTheList, true},
    {"A404",
     TPageFailure{Sj("サーバーの応答が 404 Not Found でした"), true, false},
     1,
     {kUrl},
     {1.0},
     kFromTheList,
     true},
};

TEST_P(DetailPageRetry, WritesTheLineAHealthySiteGives) {
  const RetryRow& row = GetParam();
  form.failure = row.failure;
  form.failing = row.failing;
  WriteBookRecord(kListLine, Sj("小説"), state);
  const std::string golden = test::Fixture(*row.line ? row.line : "detail_sample.line");
  EXPECT_EQ(Cp932ToUtf8(test::ReadBytes(master)),
            Cp932ToUtf8(*row.line ? golden.substr(5, golden.size() - 6) + "\r\n" : ListLineGolden()));
  EXPECT_EQ(form.Downloads, row.fetches);
  EXPECT_EQ(form.waited, row.waits);
  if (row.logged) {
    EXPECT_THAT(form.Log, ElementsAre(std::string(kUrl) + Sj("の詳細ページを失敗、一覧の行から書き込みます: ") +
                                      row.failure.Reason));
  } else {
    EXPECT_THAT(form.Log, IsEmpty());
  }
  EXPECT_THAT(form.Memo, ElementsAre(Sj(row.logged ? "本の題名" : "本の題名　サンプル文庫")));
}

INSTANTIATE_TEST_SUITE_P(Rows, DetailPageRetry, testing::ValuesIn(kRetryRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A stop during the pause ends it as it would end the fetch: with the issue on record the book is
// left to the next run; without, it is written from its list line, and nothing more is asked.
struct KeepingProgress : TBookProgress {
  bool EntryDue(std::string_view, std::string_view, bool) override { return true; }
  bool LeavesCutOffBooks() const override { return keeping; }
  bool keeping = true;
};

TEST_F(DetailPageRetry, AStopDuringThePauseLeavesTheBookToTheNextRun) {
  KeepingProgress progress;
  state.Progress = &progress;
  form.failure = Passing("サーバーの応答が 503 Busy でした");
  form.failing = 1;
  form.stopInWait = 2;
  WriteBookRecord(kListLine, Sj("小説"), state);
  EXPECT_FALSE(fs::exists(master));
  EXPECT_THAT(form.Downloads, ElementsAre(kUrl));
  EXPECT_THAT(form.Memo, IsEmpty());

  progress.keeping = false;
  form.Stop = false;
  form.calls = 0;
  form.waited.clear();
  WriteBookRecord(kListLine, Sj("小説"), state);
  EXPECT_THAT(form.Downloads, ElementsAre(kUrl, kUrl));
  EXPECT_EQ(Cp932ToUtf8(test::ReadBytes(master)), Cp932ToUtf8(ListLineGolden()));
}

// Still failing for a moment after its second try, a book the run's keeper holds is left for the
// run's end: nothing written, one log line; at the run's end it is fetched once, then written.
struct HoldingProgress : TBookProgress {
  bool EntryDue(std::string_view, std::string_view, bool) override { return true; }
  bool LeavesCutOffBooks() const override { return true; }
  bool LeaveDue(const std::string& listLine, const std::string& category, const TBookData& book) override {
    held.push_back(listLine + "|" + category + "|" + book.DetailUrl + "|" + book.Title + "|" + book.SecondLine);
    return true;
  }
  bool RetryingDue() const override { return retrying; }
  std::vector<std::string> held;
  bool retrying = false;
};

TEST_F(DetailPageRetry, ABookStillFailingForAMomentIsLeftToTheRunsEnd) {
  HoldingProgress progress;
  state.Progress = &progress;
  form.failure = Passing("サーバーの応答が 503 Busy でした");
  form.failing = 2;
  WriteBookRecord(kListLine, Sj("小説"), state);
  EXPECT_FALSE(fs::exists(master));
  EXPECT_THAT(progress.held, ElementsAre(kListLine + Sj("|小説|") + kUrl + Sj("|本の題名|サンプル文庫")));
  EXPECT_THAT(form.Log, ElementsAre(std::string(kUrl) + Sj("の詳細ページを失敗、この実行の終わりに取り直します: ") +
                                    form.failure.Reason));
  EXPECT_THAT(form.Memo, IsEmpty());

  // The run's end: one fetch, and a page still failing gives the list line.
  progress.retrying = true;
  form.calls = 0;
  form.failing = 1;
  form.Downloads.clear();
  form.waited.clear();
  form.Log.clear();
  WriteBookRecord(kListLine, Sj("小説"), state);
  EXPECT_THAT(form.Downloads, ElementsAre(kUrl));
  EXPECT_THAT(form.waited, ElementsAre(1.0));
  EXPECT_EQ(Cp932ToUtf8(test::ReadBytes(master)), Cp932ToUtf8(ListLineGolden()));
  EXPECT_THAT(form.Log, ElementsAre(std::string(kUrl) + Sj("の詳細ページを失敗、一覧の行から書き込みます: ") +
                                    form.failure.Reason));
  EXPECT_EQ(progress.held.size(), 1u);
}

// A failure that would come the same way again is no reason to wait: the list line at once.
TEST_F(DetailPageRetry, ALastingFailureIsNeverLeftDue) {
  HoldingProgress progress;
  state.Progress = &progress;
  form.failure = TPageFailure{Sj("サーバーの応答が 404 Not Found でした"), true, false};
  form.failing = 1;
  WriteBookRecord(kListLine, Sj("小説"), state);
  EXPECT_THAT(progress.held, IsEmpty());
  EXPECT_EQ(Cp932ToUtf8(test::ReadBytes(master)), Cp932ToUtf8(ListLineGolden()));
}

TEST_F(WriteBookRecordTest, FetchThatThrowsCountsAsNoPage) {
  form.Pages[kUrl] = test::Fixture("detail_sample.html");
  form.OnDownload = [](const std::string&) -> bool { throw std::runtime_error("connection reset"); };
  WriteBookRecord(Sj("著;"), "k", state);
  EXPECT_EQ(Cp932ToUtf8(Master()),
            "\"\",\"本の題名\",\"\",\"著\",\"\",\"\",\"\",0,0,k,,20030408,0,0,\"\",\"" + std::string(kUrl) + "\"\r\n");
  EXPECT_EQ(form.Waits, 1);
  EXPECT_THAT(form.Log,
              ElementsAre(std::string(kUrl) + Sj("の詳細ページを失敗、一覧の行から書き込みます: connection reset")));
}

TEST_F(WriteBookRecordTest, RefusedFetchAfterStopIsStillFollowedByTheWait) {
  form.Stop = true;
  form.Pages[kUrl] = test::Fixture("detail_sample.html");
  WriteBookRecord(Sj("著;"), "k", state);
  EXPECT_THAT(form.Downloads, ElementsAre(kUrl));
  EXPECT_EQ(form.Waits, 1);
  EXPECT_EQ(state.Book.Description, "");
  EXPECT_THAT(form.Log, IsEmpty()) << "a fetch the user stopped did not fail";
}

// A page left by the previous book must not be read for this one.
TEST_F(WriteBookRecordTest, StaleDetailPageIsDeletedBeforeTheFetch) {
  test::WriteBytes(DetailPagePath(), test::Fixture("detail_sample.html"));
  WriteBookRecord(Sj("著;"), "k", state);
  EXPECT_FALSE(fs::exists(DetailPagePath()));
  EXPECT_EQ(state.Book.Price, 0);
  EXPECT_EQ(state.Book.YmText, "");
}

TEST_F(WriteBookRecordTest, PreviousBooksDetailsAreClearedTheScannersFieldsKept) {
  TBookData& b = state.Book;
  b.SecondLine = Sj("二行目");
  b.Isbn = "4000000000";
  b.YmText = b.AuthorReading = b.Classification = b.Description = "old";
  b.Price = b.KindCode = b.Pages = b.SizeCm = 7;
  WriteBookRecord(Sj("著;社;"), "k", state);
  EXPECT_EQ(Cp932ToUtf8(Master()), "\"\",\"本の題名\",\"\",\"著\",\"\",\"二行目\",\"社\",0,0,k,,20030408,0,0,\"\",\"" +
                                       std::string(kUrl) + "\"\r\n");
}

TEST_F(WriteBookRecordTest, EmptyListLineDoesNothingAtAll) {
  state.Book.Price = 1200;
  state.Book.Description = "prev";
  WriteBookRecord("", "k", state);
  EXPECT_THAT(form.Downloads, IsEmpty());
  EXPECT_EQ(form.Waits, 0);
  EXPECT_THAT(form.Memo, IsEmpty());
  EXPECT_EQ(Master(), "<none>");
  EXPECT_EQ(state.Book.Price, 1200);
  EXPECT_EQ(state.Book.Description, "prev");
}

TEST_F(WriteBookRecordTest, LinesAreAppendedToWhatTheFileHeld) {
  test::WriteBytes(masterPath, "earlier\r\n");
  WriteBookRecord(Sj("著;"), "k", state);
  WriteBookRecord(Sj("著;"), "k", state);
  const std::string line =
      Sj("\"\",\"本の題名\",\"\",\"著\",\"\",\"\",\"\",0,0,k,,20030408,0,0,\"\",\"") + kUrl + "\"\r\n";
  EXPECT_EQ(Master(), "earlier\r\n" + line + line);
}

TEST_F(WriteBookRecordTest, MasterFileThatCannotBeOpenedRaisesBeforeAnythingIsWritten) {
  fs::create_directory(masterPath);
  EXPECT_THROW(WriteBookRecord(kListLine, "k", state), std::system_error);
  EXPECT_THAT(form.Memo, IsEmpty());
  EXPECT_TRUE(fs::is_directory(masterPath));
}

// The title is shown once its line is on the disk, and the file is let go by then.
TEST_F(WriteBookRecordTest, TheMemoShowsTheTitleOnceTheFileIsClosed) {
  std::string atMemo;
  bool anotherGetsIn = false;
  form.OnMemoAdd = [&](const std::string&) {
    atMemo = Master();
    anotherGetsIn = AnotherWriterGetsIn(masterPath);
  };
  WriteBookRecord(Sj("著;"), "k", state);
  EXPECT_THAT(Cp932ToUtf8(atMemo), testing::StartsWith("\"\",\"本の題名\""));
  EXPECT_TRUE(anotherGetsIn);
}

TEST_F(WriteBookRecordTest, FullMemoIsClearedAndTheTitleAddedAgain) {
  form.Memo = {"a", "b"};
  int refusals = 1;
  form.OnMemoAdd = [&](const std::string&) {
    if (refusals-- > 0) throw std::length_error("memo full");
  };
  WriteBookRecord(Sj("著;"), "k", state);
  EXPECT_THAT(form.Memo, ElementsAre(Sj("本の題名")));
}

TEST_F(WriteBookRecordTest, SecondMemoRefusalPassesOnAndTheLineStays) {
  form.OnMemoAdd = [](const std::string&) { throw std::length_error("memo full"); };
  EXPECT_THROW(WriteBookRecord(Sj("著;"), "k", state), std::length_error);
  EXPECT_THAT(Cp932ToUtf8(Master()), testing::StartsWith("\"\",\"本の題名\""));
  // The file was closed on the way out: another writer can have it.
  EXPECT_TRUE(AnotherWriterGetsIn(masterPath));
}

TEST_F(WriteBookRecordTest, WriteFailureRaisesAndShowsNothing) {
  FullDiskSink full;
  EXPECT_THROW(WriteBookRecord(Sj("著;"), "k", state, full, DetailPagePath()), std::system_error);
  EXPECT_THAT(form.Memo, IsEmpty());
}

// The lines go where the run's keeper of the record says, not to the file behind its back.
TEST_F(WriteBookRecordTest, TheRunsOwnSinkTakesTheLine) {
  struct Noting : TBookLineSink {
    void Append(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
  } noting;
  state.Lines = &noting;
  WriteBookRecord(Sj("著;"), "k", state);
  ASSERT_EQ(noting.lines.size(), 1u);
  EXPECT_THAT(Cp932ToUtf8(noting.lines[0]), testing::StartsWith("\"\",\"本の題名\""));
  EXPECT_EQ(Master(), "<none>");
}

// Written with the platform's separator throughout, as the system writes paths in its messages.
TEST(BookMasterPath, LiesAboveThePluginsFolder) {
  test::FakeRunForm form;
  form.ExeDir = kPathSeparator == '\\' ? "C:\\Quirvo\\plugin\\" : "/opt/quirvo/plugin/";
  EXPECT_EQ(BookMasterPath(form),
            kPathSeparator == '\\' ? "C:\\Quirvo\\plugin\\..\\QuirvoMas.csv" : "/opt/quirvo/plugin/../QuirvoMas.csv");
}

}  // namespace
}  // namespace sorvik
