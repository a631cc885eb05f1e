// The run driver: issue discovery, the change check, the category loop and the saved index.
#include "harvest/run_driver.h"

#include <cstdio>
#include <string>

#include "books/categories.h"
#include "books/list_page_scanner.h"
#include "books/page_files.h"
#include "books/run_state.h"
#include "harvest/issue_discovery.h"
#include "harvest/site_address.h"
#include "support/file_compare.h"
#include "support/files.h"
#include "support/fixed_text.h"
#include "support/temp_dir.h"

namespace sorvik {
namespace {

const JText kRunCaption{"図書館流通センターダウンロード"};
const JText kRunFailed{"図書館流通センター失敗."};
const JText kBanner{"*** Sorvik DLL ***"};
const JText kDownloading{"ダウンロード中..."};
const JText kDownload{"ダウンロード"};
const JText kFailedSuffix{"を失敗"};
const JText kMemoFailed{"Sorvik失敗"};
const JText kSkipped{"スキップ"};

int CountTickedFrom(const TRunForm& form, int first) {
  int n = 0;
  for (int i = first; i < static_cast<int>(CategoryNames.size()); ++i) n += form.CategoryChecked(i) ? 1 : 0;
  return n;
}

}  // namespace

void ExecuteRun(TRunForm& form) {
  CreateFolder(form.DataDir() + "/old");
  form.ClearRunRequests();
  try {
    form.SetActivity(kRunCaption);
    HarvestCategories(form);
  } catch (...) {
    // The failure's own message is not shown: the log's failure line is the run's one report.
    try {
      form.WriteLog(kRunFailed, true);
    } catch (...) {
    }
  }
  form.SetProgress(0, 0);
  form.DisableRunButtons();
}

void HarvestCategories(TRunForm& form) {
  TRunState state(form);
  form.MemoClear();
  form.WriteLog(kBanner, false);

  state.ReleaseDate = GetReleaseDate(state);
  state.IssueNumber = GetIssueNumber(state);

  const std::string root = SiteRoot();
  const std::string tempDir = GetTempDir();
  const std::string freshIndex = tempDir + "TRCTemp.Html";
  const std::string listPage = ListPagePath();
  const std::string savedIndex = form.DataDir() + "/old/sorvik.html";
  const std::string skipLine = SkipLineUrl(root, state.IssueNumber) + kSkipped.str();

  if (!form.StopRequested()) form.DownloadFile(IndexPageUrl(root), freshIndex);
  if (form.StopRequested()) {
    form.WriteLog(skipLine, false);
    return;
  }
  if (form.ReadHostSetting("CheckEdited_Checked") != "False" && FilesEqual(freshIndex, savedIndex)) {
    form.WriteLog(skipLine, false);
    return;
  }

  int done = 0;
  for (int i = 0; i < static_cast<int>(CategoryNames.size()); ++i) {
    const std::string& name = CategoryNames[i].str();
    form.SetActivity(name + kDownloading.str());
    // The tick is read now, so a change made during the run counts for every category ahead.
    if (!form.CategoryChecked(i)) continue;
    form.SetProgress(done, done + CountTickedFrom(form, i));

    const std::string url = ListPageUrl(root, state.IssueNumber, CategoryCodes[i]);
    form.WriteLog(url + kDownload.str(), false);
    DeleteFileQuietly(listPage);
    if (form.DownloadFile(url, listPage) < 1) {
      form.WriteLog(url + kFailedSuffix.str(), false);
      form.MemoAdd(kMemoFailed);
    } else {
      if (!form.StopRequested()) ScanListPage(name, state);
      // Only the first ticked category's turn still finds the fresh index: each turn deletes it.
      if (!form.StopRequested() && !form.SkipRequested() && FileExists(freshIndex)) {
        ReplaceWithCopy(freshIndex, savedIndex);
      }
    }
    DeleteFileQuietly(freshIndex);
    DeleteFileQuietly(listPage);
    ++done;
    form.SetProgress(done, done + CountTickedFrom(form, i + 1));
  }
}

}  // namespace sorvik
