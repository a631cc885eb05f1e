// What the list page scanner and the book master writer ask of the record keeper, and when a book is left to the next
// run.
#include "books/book_progress.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <limits>
#include <vector>

#include "books/book_master_writer.h"
#include "books/list_page_scanner.h"
#include "books/page_files.h"
#include "fake_run_form.h"
#include "support/cp932.h"
#include "support/durable_file.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;
using test::Sj;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr const char* kUrl = "http://www.example.jp/d/1.htm";

// Stands in for the run's keeper of the record: answers from a list, notes what it is told.
class NotingProgress : public TBookProgress {
 public:
  std::vector<bool> due;  // the answers to EntryDue, in turn; due once the list is used up
  bool keeping = true;
  int asked = 0;
  std::vector<std::string> lines;  // as Appending was told them
  std::string masterPath;
  std::vector<std::string> masterAtAppending;
  bool lockedAtAppending = false;

  bool EntryDue() override {
    const std::size_t n = static_cast<std::size_t>(asked++);
    return n >= due.size() || due[n];
  }
  bool LeavesCutOffBooks() const override { return keeping; }
  bool Appending(std::string_view line) override {
    lines.emplace_back(line);
    masterAtAppending.push_back(fs::exists(masterPath) ? test::ReadBytes(masterPath) : "<none>");
    // The cut takes the appender's own exclusive lock on either platform, so it fails exactly
    // while the writer holds the file; to a length no file reaches it cuts nothing.
    lockedAtAppending = fs::exists(masterPath) && !CutFileBack(masterPath, std::numeric_limits<std::uint64_t>::max());
    return true;
  }
};

class BookProgress : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(form.ExeDir);
    progress.masterPath = form.ExeDir + "../QuirvoMas.csv";
    fs::remove(progress.masterPath);
    state.Progress = &progress;
    state.Book.DetailUrl = kUrl;
    state.Book.Title = Sj("題名");
    form.Pages[kUrl] = Sj("<td>本体1200円</td><hr>説明</td>");
  }
  std::string Master() const {
    return fs::exists(progress.masterPath) ? Cp932ToUtf8(test::ReadBytes(progress.masterPath)) : "<none>";
  }

  test::FakeRunForm form;
  NotingProgress progress;
  TRunState state{form};
};

const std::string kFromListLine =
    "\"\",\"題名\",\"\",\"著\",\"\",\"\",\"\",0,0,k,,18991230,0,0,\"\",\"" + std::string(kUrl) + "\"\r\n";

struct DownloadRow {
  const char* name;
  bool stopBefore, skipBefore;  // requests pending when the writer starts
  bool stopDuring, skipDuring;  // pressed while the download runs, which ends it without a page
  bool pageArrives;             // the download got the page even so
  bool keeping;                 // the record keeper keeps a record
  const char* master;           // what the book master file holds afterwards
  int waits;
  friend void PrintTo(const DownloadRow& r, std::ostream* os) { *os << r.name; }
};

class DownloadEnd : public BookProgress, public testing::WithParamInterface<DownloadRow> {};

TEST_P(DownloadEnd, DecidesWhetherTheBookIsWrittenNow) {
  const DownloadRow& r = GetParam();
  progress.keeping = r.keeping;
  form.Stop = r.stopBefore;
  form.Skip = r.skipBefore;
  form.OnDownload = [&](const std::string&) {
    form.Stop = form.Stop || r.stopDuring;
    form.Skip = form.Skip || r.skipDuring;
    return r.pageArrives;
  };
  WriteBookRecord(Sj("著;"), "k", state);
  const std::string expected = r.master;
  if (expected == "whole") {
    EXPECT_THAT(Master(), testing::EndsWith(",1200,0,k,,18991230,0,0,\"説明\",\"" + std::string(kUrl) + "\"\r\n"));
  } else {
    EXPECT_EQ(Master(), expected == "list line" ? kFromListLine : "<none>");
  }
  EXPECT_EQ(form.Waits, r.waits);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadEnd,
    testing::Values(
        // Cut off by a request: left to the next run, which writes it whole; no wait is owed.
        DownloadRow{"StopDuringTheDownload", false, false, true, false, false, true, "none", 0},
        DownloadRow{"RefusedAfterAStop", true, false, false, false, false, true, "none", 0},
        DownloadRow{"SkipDuringTheDownload", false, false, false, true, false, true, "none", 0},
        // The page's own failure (a time-out, an HTTP error) is what an uninterrupted run meets too.
        DownloadRow{"FailedByItself", false, false, false, false, false, true, "list line", 1},
        // A skip that was pending before the download began did not end it.
        DownloadRow{"FailedByItselfAfterASkip", false, true, false, false, false, true, "list line", 1},
        DownloadRow{"PageArrivedAlthoughSkipWasPressed", false, false, false, true, true, true, "whole", 1},
        // Without a record the next run would not know of the book: it is written as it always was.
        DownloadRow{"StopWithoutARecord", false, false, true, false, false, false, "list line", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BookProgress, AppendingIsToldTheLineBeforeItIsInTheFileAndWhileItIsLocked) {
  test::WriteBytes(progress.masterPath, "earlier\r\n");
  WriteBookRecord(Sj("著;"), "k", state);
  ASSERT_EQ(progress.lines.size(), 1u);
  EXPECT_THAT(progress.masterAtAppending, ElementsAre("earlier\r\n"));
  EXPECT_TRUE(progress.lockedAtAppending);
  EXPECT_EQ(test::ReadBytes(progress.masterPath), "earlier\r\n" + progress.lines[0] + "\r\n");
}

TEST_F(BookProgress, ScannerAsksForEveryEntryAndPassesOverWhatIsWritten) {
  // Three entries; the second has an empty list line (it ends in a line break), which the
  // writer writes nothing for, yet it has its place in the count.
  test::WriteBytes(ListPagePath(), Sj("【新刊】<a href=u1>題一</a><br>著一;<a href=u2>題二</a><br>副二<br>"
                                      "<a href=u3>題三</a><br>著三;</body>"));
  progress.due = {false, false, true};
  ScanListPage(Sj("小説"), state);
  EXPECT_EQ(progress.asked, 3);
  EXPECT_THAT(form.Downloads, ElementsAre("u3"));
  EXPECT_EQ(form.Waits, 1);
  EXPECT_THAT(form.Memo, ElementsAre(Sj("題三")));
}

TEST_F(BookProgress, EntriesPassedOverCostNoFetchAndNoWait) {
  test::WriteBytes(ListPagePath(), Sj("【新刊】<a href=u1>題一</a><br>著一;<a href=u2>題二</a><br>著二;</body>"));
  progress.due = {false, false};
  ScanListPage(Sj("小説"), state);
  EXPECT_THAT(form.Downloads, IsEmpty());
  EXPECT_EQ(form.Waits, 0);
  EXPECT_EQ(Master(), "<none>");
}

}  // namespace
}  // namespace sorvik
