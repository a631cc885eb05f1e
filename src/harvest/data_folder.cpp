// Preparing and checking the data folder before a run.
#include "harvest/data_folder.h"

#include "harvest/run_failure.h"
#include "support/console_report.h"
#include "support/executable_path.h"
#include "support/file_error.h"
#include "support/file_names.h"
#include "support/files.h"
#include "support/fixed_text.h"
#include "support/folder_probe.h"
#include "support/host_settings.h"
#include "support/path_join.h"

namespace sorvik {
namespace {

const JText kUnusable{"データフォルダを使えません: "};
const JText kNoFolder{"データフォルダが指定されていません"};

}  // namespace

std::string PrepareDataFolder(const std::string& dataDir) {
  if (dataDir.empty()) return kUnusable.str() + kNoFolder.str();
  const std::string old = JoinPath(dataDir, kSavedIndexFolder);
  if (int error = CreateFolders(old)) return kUnusable.str() + EFileError(error, TFileAction::CreateFolder, old).what();
  for (const std::string& dir : {dataDir, old}) {
    if (int error = FolderWriteError(dir)) return kUnusable.str() + EFileError(error, TFileAction::Write, dir).what();
  }
  return {};
}

std::string DataFolderProblem(const std::string& reason) { return kUnusable.str() + reason; }

std::string DataFolderFromSetting(const std::string& setting, const std::string& executableDir) {
  std::string folder = setting.empty() ? executableDir + ".." : setting;
  // One separator comes off the end; on Windows a backslash that is the second byte of a
  // double-byte character is none.
  if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\') && FileNameStart(folder) == folder.size()) {
    folder.pop_back();
  }
  return folder;
}

std::string StartingRunsDataFolder() {
  const std::string exeDir = ExecutableFolder();
  return DataFolderFromSetting(ReadHostSetting(exeDir, "DataDir_Text"), exeDir);
}

void ReportRunningElsewhere(TRunForm& form, const std::string& problem) {
  form.SetStatusText(problem);
  ReportToConsole(problem);
}

void ReportUnusableDataFolder(TRunForm& form, const std::string& problem) {
  form.SetStatusText(problem);
  ReportToConsole(problem);
  LogRunFailure(form, problem);
}

}  // namespace sorvik
