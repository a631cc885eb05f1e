// The run driver: issue discovery, the change check, the category loop and the saved index.
#include "harvest/run_driver.h"

#include <cstdio>
#include <exception>
#include <string>

#include "books/book_master_writer.h"
#include "books/categories.h"
#include "books/list_page_scanner.h"
#include "books/page_files.h"
#include "books/run_state.h"
#include "harvest/data_folder.h"
#include "harvest/issue_discovery.h"
#include "harvest/issue_progress.h"
#include "harvest/run_failure.h"
#include "harvest/run_lock.h"
#include "harvest/run_record.h"
#include "harvest/site_address.h"
#include "support/file_compare.h"
#include "support/file_names.h"
#include "support/files.h"
#include "support/fixed_text.h"
#include "support/log_texts.h"
#include "support/path_join.h"
#include "support/temp_dir.h"

namespace sorvik {
namespace {

const JText kRunCaption{"図書館流通センターダウンロード"};
const JText kDownloading{"ダウンロード中..."};
const JText kMemoFailed{"Sorvik失敗"};

int CountDueFrom(const TRunControl& control, const TIssueProgress& progress, int first) {
  int n = 0;
  for (int i = first; i < static_cast<int>(CategoryNames.size()); ++i) {
    n += control.CategoryChecked(i) && progress.CategoryDue(i) ? 1 : 0;
  }
  return n;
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
      form.Report.SetActivity(kRunCaption);
      HarvestCategories(form);
    } catch (const std::exception& e) {
      // The failure line, then what failed: the file and the system's reason.
      LogRunFailure(form.Report, e.what());
      ShowRunFailureToUser(form.Report, e.what());
    } catch (...) {
      LogRunFailure(form.Report, {});
      ShowRunFailureToUser(form.Report, kLogRunFailed);
    }
  }
  form.Report.SetProgress(0, 0);
  form.Report.DisableRunButtons();
}

void HarvestCategories(TRunForm form) {
  TRunState state(form);
  form.Report.MemoClear();
  form.Report.WriteLog(kLogRunBanner, false);

  // The index is fetched three times; the first failure says why the issue may be unknown.
  TPageFailure indexFailure;
  auto noteIndexFailure = [&] {
    if (indexFailure.Reason.empty()) indexFailure = form.Pages.LastFetchFailure();
  };
  state.ReleaseDate = GetReleaseDate(state);
  noteIndexFailure();
  state.IssueNumber = GetIssueNumber(state);
  noteIndexFailure();

  const std::string root = SiteRoot(form.Host);
  const std::string tempDir = GetTempDir();
  const std::string freshIndex = tempDir + kIssueIndexFile;
  const std::string listPage = ListPagePath();
  const std::string savedIndex = JoinPath(form.Host.DataDir(), kSavedIndexFile);
  const std::string skipLine = SkipLineUrl(root, state.IssueNumber) + kLogRunSkipped.str();

  bool indexFetched = false;
  if (!form.Control.StopRequested()) {
    indexFetched = form.Pages.DownloadFile(IndexPageUrl(root), freshIndex) >= 1;
    noteIndexFailure();
  }
  if (!indexFailure.Reason.empty()) {
    const std::string notFetched = IndexPageUrl(root) + kLogIndexNotFetched.str() + indexFailure.Reason;
    form.Report.WriteLog(notFetched, true);
    // No index, no issue known for sure: the network, the site or its certificate is the user's to see to.
    if (!indexFetched && !form.Control.StopRequested() && !form.Control.SkipRequested())
      ShowRunFailureToUser(form.Report, notFetched);
  }
  if (form.Control.StopRequested()) {
    form.Report.WriteLog(skipLine, false);
    return;
  }
  const bool checkOn = form.Host.ReadHostSetting("CheckEdited_Checked") != "False";
  const bool unchanged = checkOn && FilesEqual(freshIndex, savedIndex);
  // The record of earlier runs decides first: an unfinished issue goes on even when its index
  // was saved already, a finished one is skipped even when saving its index failed.
  TIssueProgress progress(form, RunRecordPath(form.Host.DataDir()), BookMasterPath(form.Host));
  switch (progress.Begin(freshIndex, checkOn, unchanged)) {
    case TIssueProgress::Harvest:
      break;
    case TIssueProgress::NothingLeft:
      form.Report.WriteLog(skipLine, false);
      return;
    case TIssueProgress::CannotKeepRecord:
      ReportUnusableDataFolder(form, DataFolderProblem(progress.Problem()));
      return;
  }
  state.Progress = &progress;

  int done = 0;
  for (int i = 0; i < static_cast<int>(CategoryNames.size()); ++i) {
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
    DeleteFileQuietly(listPage);
    if (form.Pages.DownloadFile(url, listPage) < 1) {
      form.Report.WriteLog(url + kLogListPageFailed.str(), false);
      form.Report.MemoAdd(kMemoFailed);
      // The site's own answer that the category has no list this issue: asking again in a later
      // run would only hear it again. Any other failure may pass, and leaves the category due.
      if (form.Pages.LastFetchFailure().NoSuchPage) progress.EndCategory(true);
    } else {
      if (!form.Control.StopRequested()) ScanListPage(name, state);
      progress.EndCategory(!form.Control.StopRequested() && !form.Control.SkipRequested());
      // Only the first ticked category's turn still finds the fresh index: each turn deletes it.
      if (!form.Control.StopRequested() && !form.Control.SkipRequested() && FileExists(freshIndex)) {
        ReplaceWithCopy(freshIndex, savedIndex);
      }
    }
    DeleteFileQuietly(freshIndex);
    DeleteFileQuietly(listPage);
    ++done;
    form.Report.SetProgress(done, done + CountDueFrom(form.Control, progress, i + 1));
  }
  progress.EndRun(!form.Control.StopRequested() && !form.Control.SkipRequested());
}

}  // namespace sorvik
