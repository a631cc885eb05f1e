// Preparing and checking the data folder before a run.
#include "harvest/data_folder.h"

#include "harvest/record/issue_mark.h"
#include "harvest/run_failure.h"
#include "support/desktop/executable_path.h"
#include "support/files/file_error.h"
#include "support/files/file_names.h"
#include "support/files/file_primitives.h"
#include "support/files/files.h"
#include "support/files/folder_probe.h"
#include "support/files/path_join.h"
#include "support/log/console_report.h"
#include "support/log/log_file.h"
#include "support/settings/host_settings.h"
#include "support/text/log_texts.h"

namespace sorvik {
std::string PrepareDataFolder(const std::string& dataDir) {
  if (dataDir.empty()) return kLogDataFolderUnusable.str() + kLogNoDataFolder.str();
  const std::string old = JoinPath(dataDir, kSavedIndexFolder);
  if (int error = CreateFolders(old))
    return kLogDataFolderUnusable.str() + EFileError(error, TFileAction::CreateFolder, old).what();
  for (const std::string& dir : {dataDir, old}) {
    if (int error = FolderWriteError(dir))
      return kLogDataFolderUnusable.str() + EFileError(error, TFileAction::Write, dir).what();
  }
  return {};
}

namespace {

// The name CreateUniqueFile gives a new file beside `stem`: the stem, ".", six letters or digits.
bool IsTemporaryOf(const std::string& name, const std::string& stem) {
  if (name.size() != stem.size() + 7 || name.compare(0, stem.size(), stem) != 0 || name[stem.size()] != '.') {
    return false;
  }
  for (std::size_t i = stem.size() + 1; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// "sorvik.resume" of "old/sorvik.resume".
std::string NameOf(std::string_view relative) { return std::string(relative.substr(relative.rfind('/') + 1)); }

}  // namespace

void RemoveLeftoverTemporaries(const std::string& dataDir) {
  const std::string old = JoinPath(dataDir, kSavedIndexFolder);
  const std::string stems[] = {NameOf(kRunRecordFile), NameOf(kSavedIndexFile), NameOf(kIssueMarkFile)};
  for (const std::string& name : FolderEntries(old)) {
    for (const std::string& stem : stems) {
      const std::string path = JoinPath(old, name);
      // A folder of that name is no file of ours, and stays.
      if (IsTemporaryOf(name, stem) && ProbePath(path).Kind != TPathKind::Folder) RemoveFileEntry(path);
    }
  }
}

std::string DataFolderProblem(const std::string& reason) { return kLogDataFolderUnusable.str() + reason; }

// A relative setting follows the log's rule, so the log, the saved index, the record and the lock
// all land in one folder whatever folder the plug-in was started from.
std::string DataFolderFromSetting(const std::string& setting, const std::string& executableDir) {
  std::string folder =
      setting.empty() ? executableDir + ".." : ResolveLogFileName(PathOfIniText(setting), executableDir);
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

void ReportRunningElsewhere(TRunReport& report, const std::string& problem) {
  report.SetStatusText(problem);
  ReportToConsole(problem);
}

void ReportUnusableDataFolder(TRunForm form, const std::string& problem) {
  ReportRunFailure(form.Report, problem);
  ReportToConsole(problem);
  try {
    TLogFile errors;
    errors.LogFileName = JoinPath(form.Host.ExecutableDir(), kErrorLogFile);
    errors.SetActive(true);
    errors.WriteLog(problem, true);
    errors.SetActive(false);
  } catch (...) {
    // Nowhere left to write it; the window and standard error still say it.
  }
}

}  // namespace sorvik
