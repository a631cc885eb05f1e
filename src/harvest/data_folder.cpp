// Preparing and checking the data folder before a run.
#include "harvest/data_folder.h"

#include "harvest/run_failure.h"
#include "support/console_report.h"
#include "support/file_error.h"
#include "support/file_names.h"
#include "support/files.h"
#include "support/folder_probe.h"
#include "support/log_file.h"
#include "support/log_texts.h"

namespace sorvik {
std::string PrepareDataFolder(const std::string& dataDir) {
  if (dataDir.empty()) return kLogDataFolderUnusable.str() + kLogNoDataFolder.str();
  const std::string old = dataDir + "/" + kSavedIndexFolder;
  if (int error = CreateFolders(old))
    return kLogDataFolderUnusable.str() + EFileError(error, TFileAction::CreateFolder, old).what();
  for (const std::string& dir : {dataDir, old}) {
    if (int error = FolderWriteError(dir))
      return kLogDataFolderUnusable.str() + EFileError(error, TFileAction::Write, dir).what();
  }
  return {};
}

void ReportUnusableDataFolder(TRunForm form, const std::string& problem) {
  form.Report.SetStatusText(problem);
  try {
    form.Report.MemoAdd(problem);
  } catch (...) {
    // The status bar and the logs still say it.
  }
  form.Report.KeepWindowOpen();
  ReportToConsole(problem);
  LogRunFailure(form.Report, problem);
  try {
    TLogFile errors;
    errors.LogFileName = form.Host.ExecutableDir() + kErrorLogFile;
    errors.SetActive(true);
    errors.WriteLog(problem, true);
    errors.SetActive(false);
  } catch (...) {
    // Nowhere left to write it; the window and standard error still say it.
  }
}

}  // namespace sorvik
