// What the list page scanner and the book master writer ask of the record keeper, and when a book is left to the next
// run.
#include "books/run_ports/book_progress.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <vector>

#include "book_writer_fixture.h"
#include "books/book_master_writer.h"
#include "books/list_page_scanner.h"
#include "books/page_files.h"
#include "fake_run_form.h"
#include "support/text/cp932.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;
using test::Sj;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr const char* kUrl = "http://www.example.jp/d/1.htm";

// Stands in for the run's keeper of the record: answers from a list, notes what it is asked.
class NotingProgress : public TBookProgress {
 public:
  std::vector<bool> due;  // the answers to EntryDue, in turn; due once the list is used up
  bool keeping = true;
  struct Asked {
    std::string category, detailUrl;
    bool writesALine;
    bool operator==(const Asked&) const = default;
  };
  std::vector<Asked> asked;

  bool EntryDue(std::string_view category, std::string_view detailUrl, bool writesALine) override {
    const std::size_t n = asked.size();
    asked.push_back({std::string(category), std::string(detailUrl), writesALine});
    return n >= due.size() || due[n];
  }
  bool LeavesCutOffBooks() const override { return keeping; }
};

class BookProgress : public test::BookWriterFixture {
 protected:
  void SetUp() override {
    BookWriterFixture::SetUp();
    state.Progress = &progress;
    state.Book.DetailUrl = kUrl;
    state.Book.Title = Sj("題名");
    form.Pages[kUrl] = Sj("<td>本体1200円</td><hr>説明</td>");
  }
  std::string MasterText() const { return Master() == "<none>" ? "<none>" : Cp932ToUtf8(Master()); }

  NotingProgress progress;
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
    EXPECT_THAT(MasterText(), testing::EndsWith(",1200,0,k,,18991230,0,0,\"説明\",\"" + std::string(kUrl) + "\"\r\n"));
  } else {
    EXPECT_EQ(MasterText(), expected == "list line" ? kFromListLine : "<none>");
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

TEST_F(BookProgress, ScannerAsksForEveryEntryAndPassesOverWhatIsWritten) {
  // Three entries; the second has an empty list line (it ends in a line break), which the
  // writer writes nothing for, yet it has its place in the count.
  test::WriteBytes(ListPagePath(), Sj("【新刊】<a href=u1>題一</a><br>著一;<a href=u2>題二</a><br>副二<br>"
                                      "<a href=u3>題三</a><br>著三;</body>"));
  progress.due = {false, false, true};
  ScanListPage(Sj("小説"), state);
  // Each by the list page's own key: the category and the detail address.
  using A = NotingProgress::Asked;
  EXPECT_THAT(progress.asked,
              ElementsAre(A{Sj("小説"), "u1", true}, A{Sj("小説"), "u2", false}, A{Sj("小説"), "u3", true}));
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
  EXPECT_EQ(MasterText(), "<none>");
}

}  // namespace
}  // namespace sorvik
