// The data folder's run lock: which process holds it, and what a run that cannot take it is told.
#include "harvest/run_lock.h"

#include <algorithm>
#include <vector>

#include "harvest/data_folder.h"
#include "support/desktop/executable_path.h"
#include "support/files/data_folder_lock.h"
#include "support/files/file_error.h"
#include "support/files/file_names.h"
#include "support/files/files.h"
#include "support/files/path_join.h"
#include "support/files/shown_path.h"
#include "support/log/console_report.h"
#include "support/settings/ini_file.h"
#include "support/text/fill_text.h"
#include "support/text/fixed_text.h"

namespace sorvik {
namespace {

const JText kHeldByAnotherRun{"実行しません: データフォルダ %1 は別の Sorvik が実行中です"};

// The locks this process holds. A second lock on the same file from this process would conflict
// with the first, so a run asks here first.
struct HeldLock {
  std::string path;
  TFileLock lock;
};

std::vector<HeldLock>& HeldLocks() {
  static std::vector<HeldLock> held;
  return held;
}

}  // namespace

bool TakeStartingRunsLock(std::optional<TRunLock>& lock) {
  // Without readable host settings no run starts, and the folder they would name is not known: the
  // default would put a lock file where the user keeps no data. The window says why.
  const std::string hostSettings = JoinPath(ExecutableFolder(), kHostSettingsFile);
  if (!FileExists(hostSettings) || !ReadIniFile(hostSettings).Problem.empty()) return true;
  lock.emplace(StartingRunsDataFolder());
  if (lock->state() != TRunLock::HeldByAnotherRun) return true;
  ReportToConsole(lock->problem());
  return false;
}

std::string RunLockPath(const std::string& dataDir) { return JoinPath(dataDir, kRunLockFile); }

TRunLock::TRunLock(const std::string& dataDir) : path_(RunLockPath(dataDir)) {
  std::vector<HeldLock>& held = HeldLocks();
  if (std::any_of(held.begin(), held.end(), [this](const HeldLock& h) { return h.path == path_; })) {
    state_ = Held;
    return;
  }
  CreateFolders(JoinPath(dataDir, kSavedIndexFolder));
  const TFileLock lock = TryLockFile(path_);
  if (lock.state == TFileLock::Taken) {
    held.push_back(HeldLock{path_, lock});
    state_ = Held;
    took_ = true;
  } else if (lock.state == TFileLock::Busy) {
    state_ = HeldByAnotherRun;
    problem_ = FillText(kHeldByAnotherRun, {ShownPath(dataDir)});
  } else {
    state_ = Unusable;
    problem_ = EFileError(lock.error, TFileAction::Create, path_).what();
  }
}

TRunLock::~TRunLock() {
  if (!took_) return;
  std::vector<HeldLock>& held = HeldLocks();
  for (auto it = held.begin(); it != held.end(); ++it) {
    if (it->path != path_) continue;
    UnlockFile(it->lock);
    held.erase(it);
    return;
  }
}

}  // namespace sorvik
