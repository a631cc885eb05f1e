// The run driver: the one look at the index, the change check, the category loop and the saved index.
#include "harvest/run_driver.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "books/book_master_writer.h"
#include "books/categories.h"
#include "books/list_page_scanner.h"
#include "books/page_files.h"
#include "books/run_ports/run_state.h"
#include "harvest/data_folder.h"
#include "harvest/issue_discovery.h"
#include "harvest/old_issue_books.h"
#include "harvest/record/issue_mark.h"
#include "harvest/record/issue_progress.h"
#include "harvest/record/record_texts.h"
#include "harvest/record/run_record.h"
#include "harvest/run_failure.h"
#include "harvest/run_lock.h"
#include "harvest/site_address.h"
#include "harvest/site_watch.h"
#include "htmlpars/html_parser.h"
#include "support/files/file_compare.h"
#include "support/files/file_names.h"
#include "support/files/file_primitives.h"
#include "support/files/files.h"
#include "support/files/path_join.h"
#include "support/files/temp_dir.h"
#include "support/text/fixed_text.h"
#include "support/text/log_texts.h"
#include "support/time/date_time.h"

namespace sorvik {
namespace {

const JText kRunCaption{"図書館流通センターダウンロード"};
const JText kDownloading{"ダウンロード中..."};
const JText kMemoFailed{"Sorvik失敗"};
const JText kDueBooksActivity{"詳細ページの取り直し中..."};
// The books left due that a stop, a skip or a silent site kept from their last try (%1).
const JText kDueBooksLeft{"詳細ページを取れなかった %1件は次の実行で取り直します"};

// Every category this run came to answered that its list page is not up yet: one line in the
// log, and where no book of the issue is written yet, the window says so rather than closing as
// after an issue already read.
void ReportOnlyUnpublishedLeft(TRunForm form, int categories, bool nothingWritten) {
  form.Report.WriteLog(FillText(kLogOnlyUnpublishedLeft.str(), {std::to_string(categories)}), false);
  if (!nothingWritten) return;
  form.Report.MemoAdd(kShownNothingPublished);
  form.Report.SetStatusText(kShownNothingPublished);
  form.Report.KeepWindowOpen();
}

int CountDueFrom(const TRunControl& control, const TIssueProgress& progress, int first) {
  int n = 0;
  for (int i = first; i < static_cast<int>(CategoryNames.size()); ++i) {
    n += control.CategoryChecked(i) && progress.CategoryDue(i) ? 1 : 0;
  }
  return n;
}

// Scans the category's list page unless a stop came first; the reason when the page cannot be
// held in memory, else empty.
std::string ScanListPageOrWhy(const std::string& name, TRunState& state) {
  try {
    if (!state.Form.Control.StopRequested()) ScanListPage(name, state);
  } catch (const EPageOutOfMemory& e) {
    return e.what();
  }
  return {};
}

}  // namespace

void ExecuteRun(TRunForm form) {
  const std::string unusable = PrepareDataFolder(form.Host.DataDir());
  form.Control.ClearRunRequests();
  // Held for the whole run: two runs on one data folder never both append.
  const TRunLock lock(form.Host.DataDir());
  if (!unusable.empty()) {
    ReportUnusableDataFolder(form, unusable);
  } else if (lock.state() == TRunLock::HeldByAnotherRun) {
    ReportRunningElsewhere(form.Report, lock.problem());
  } else if (lock.state() == TRunLock::Unusable) {
    ReportUnusableDataFolder(form, DataFolderProblem(lock.problem()));
  } else {
    try {
      // What a killed run left in the middle of a replacement; the lock keeps any other run out.
      RemoveLeftoverTemporaries(form.Host.DataDir());
      form.Report.SetActivity(kRunCaption);
      HarvestCategories(form);
    } catch (const std::exception& e) {
      // The failure line, then what failed: the file and the system's reason.
      ReportRunFailure(form.Report, e.what());
    } catch (...) {
      LogRunFailure(form.Report, {});
      ShowRunFailureToUser(form.Report, kLogRunFailed);
    }
  }
  form.Report.SetProgress(0, 0);
  form.Report.DisableRunButtons();
}

namespace {

// The run's one copy of the index page, gone however the run ends.
class IndexCopy {
 public:
  explicit IndexCopy(std::string path) : path_(std::move(path)) { RemoveFileEntry(path_); }
  ~IndexCopy() { RemoveFileEntry(path_); }
  IndexCopy(const IndexCopy&) = delete;
  IndexCopy& operator=(const IndexCopy&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string ListPageFailedLine(const std::string& url, const std::string& reason, const JText& consequence) {
  std::string line = url + kLogListPageFailed.str();
  if (!reason.empty()) line.append(": ").append(reason);
  return line.append(" (").append(consequence.str()).append(")");
}

// The memo and the status bar name the category and say what the log says of its page.
void ShowListPageFailed(TRunForm form, int index, const std::string& reason, const JText& consequence) {
  std::string text = kMemoFailed.str() + ": " + CategoryNames[index].str();
  if (!reason.empty()) text.append(": ").append(reason);
  text.append(" (").append(consequence.str()).append(")");
  form.Report.MemoAdd(text);
  if (!reason.empty()) form.Report.SetStatusText(text);
}

}  // namespace

void HarvestCategories(TRunForm window) {
  TSiteWatch watch(window);
  const TRunForm form = watch.Form();
  TRunState state(form);
  form.Report.MemoClear();
  form.Report.WriteLog(kLogRunBanner, false);

  const std::string root = SiteRoot(form.Host);
  const std::string indexUrl = IndexPageUrl(root);
  const std::string listPage = ListPagePath();
  const std::string savedIndex = JoinPath(form.Host.DataDir(), kSavedIndexFile);

  // One look at the index: the date, the number, the change check, the record and the saved copy
  // all come from these bytes.
  const IndexCopy index(GetTempDir() + kIssueIndexFile);
  const int indexBytes = form.Pages.DownloadFile(indexUrl, index.path());
  if (window.Control.StopRequested()) {
    form.Report.WriteLog(SkipLineUrl(root, 0) + kLogRunSkipped.str(), false);
    return;
  }
  if (indexBytes < 1) {
    // Without a reason the fetch was cut off: Skip, as Stop was seen above.
    const std::string reason = form.Pages.LastFetchFailure().Reason;
    EndWithoutIssue(form, indexUrl + kLogIndexNotFetched.str() + (reason.empty() ? kLogIndexCutOff.str() : reason));
    return;
  }
  TIssueHeading heading;
  try {
    heading = ReadIssueHeading(state, index.path());
  } catch (const EPageOutOfMemory& e) {
    EndWithoutIssue(form, indexUrl + kLogIndexNotRead.str() + e.what());
    return;
  }
  if (!heading.Known()) {
    EndWithoutIssue(form, indexUrl + (heading.Found ? kLogIndexNoIssueNumber : kLogIndexNoHeading).str());
    return;
  }
  state.ReleaseDate = heading.ReleaseDate;
  state.IssueNumber = heading.IssueNumber;
  const std::string skipLine = SkipLineUrl(root, state.IssueNumber) + kLogRunSkipped.str();

  const bool checkOn = form.Host.ReadHostSetting("CheckEdited_Checked") != "False";
  const bool unchanged = checkOn && FilesEqual(index.path(), savedIndex);
  // The record of earlier runs decides first: an unfinished issue goes on even when its index
  // was saved already, a finished one is skipped even when its index was edited since.
  TIssueProgress progress(form, RunRecordPath(form.Host.DataDir()), IssueMarkPath(form.Host.DataDir()),
                          BookMasterPath(form.Host));
  switch (progress.Begin(state.IssueNumber, FormatYyyymmdd(state.ReleaseDate), checkOn, unchanged)) {
    case TIssueProgress::Harvest:
      break;
    case TIssueProgress::NothingLeft:
    case TIssueProgress::Stopped:
      form.Report.WriteLog(skipLine, false);
      return;
    case TIssueProgress::OlderIssue:
      return;
    case TIssueProgress::CannotKeepRecord:
      ReportUnusableDataFolder(form, DataFolderProblem(progress.Problem()));
      return;
    case TIssueProgress::MasterUnreadable:
      ReportRunFailure(form.Report, progress.Problem());
      return;
  }
  // An issue begun under another date keeps it for the rest of its lines.
  if (const std::optional<double> begunUnder = ParseYyyymmdd(progress.IssueDate())) state.ReleaseDate = *begunUnder;
  if (const std::optional<TRunRecord>& old = progress.PreviousUnfinished())
    NameWhatTheOldIssueNeverGot(state, root, *old, BookMasterPath(form.Host));
  state.Progress = &progress;
  state.Lines = &progress.Lines();

  // A 404 or 410 while the issue is current says only that the page is not up yet: the category
  // stays due, and every run asks again until the next issue comes.
  int notPublished = 0;
  int done = 0;
  for (int i = 0; i < static_cast<int>(CategoryNames.size()) && !watch.SiteSilent(); ++i) {
    const std::string& name = CategoryNames[i].str();
    form.Report.SetActivity(name + kDownloading.str());
    // The tick is read now, so a change made during the run counts for every category ahead.
    if (!form.Control.CategoryChecked(i)) continue;
    // Done by an earlier run of this issue: neither its list page nor its books are fetched again.
    if (!progress.CategoryDue(i)) continue;
    form.Report.SetProgress(done, done + CountDueFrom(form.Control, progress, i));
    progress.BeginCategory(i);

    const std::string url = ListPageUrl(root, state.IssueNumber, CategoryCodes[i]);
    form.Report.WriteLog(url + kLogListPageFetching.str(), false);
    RemoveFileEntry(listPage);
    const bool fetched = form.Pages.DownloadFile(url, listPage) >= 1;
    const std::string movedTo = fetched ? form.Pages.LastFetchMovedTo() : std::string();
    if (!fetched || !movedTo.empty()) {
      // A page a redirect put in the list's place is a failed fetch, not an empty list.
      const TPageFailure failure = fetched ? TPageFailure{FillText(kLogListPageMoved.str(), {movedTo}), false, false}
                                           : form.Pages.LastFetchFailure();
      if (failure.NoSuchPage) {
        ++notPublished;
        form.Report.WriteLog(FillText(kLogNotPublished, {url, failure.Reason}), false);
        const std::string shown = FillText(kMemoNotPublished, {name});
        form.Report.MemoAdd(shown);
        form.Report.SetStatusText(shown);
      } else {
        form.Report.WriteLog(ListPageFailedLine(url, failure.Reason, kLogListPageLeftDue), false);
        ShowListPageFailed(form, i, failure.Reason, kLogListPageLeftDue);
      }
    } else {
      if (const std::string unread = ScanListPageOrWhy(name, state); unread.empty()) {
        progress.EndCategory(!form.Control.StopRequested() && !form.Control.SkipRequested());
      } else {
        // Too large to be held, so none of its books was written: failed as a page that did not
        // come, and left due.
        form.Report.WriteLog(ListPageFailedLine(url, unread, kLogListPageLeftDue), false);
        ShowListPageFailed(form, i, unread, kLogListPageLeftDue);
      }
    }
    RemoveFileEntry(listPage);
    ++done;
    form.Report.SetProgress(done, done + CountDueFrom(form.Control, progress, i + 1));
  }
  // The books left due had the rest of the run to recover in; each is asked for once more.
  const auto goOn = [&] {
    return !watch.SiteSilent() && !form.Control.StopRequested() && !form.Control.SkipRequested();
  };
  if (progress.BooksDue() > 0 && goOn()) {
    form.Report.SetActivity(kDueBooksActivity.str());
    progress.RetryDueBooks(state, goOn);
  }
  if (const int due = progress.BooksDue(); due > 0) {
    const std::string line = FillText(kDueBooksLeft, {std::to_string(due)});
    form.Report.WriteLog(line, false);
    form.Report.MemoAdd(line);
    form.Report.SetStatusText(line);
  }
  if (done > 0 && notPublished == done) ReportOnlyUnpublishedLeft(form, notPublished, progress.NothingWritten());
  if (watch.SiteSilent()) EndForSilentSite(form, watch.Reason());
  // The saved index stands for an issue done: refreshed only by the run that completed it.
  if (progress.EndRun(!form.Control.StopRequested() && !form.Control.SkipRequested()) && done > 0) {
    ReplaceWithCopy(index.path(), savedIndex);
  }
}

}  // namespace sorvik
