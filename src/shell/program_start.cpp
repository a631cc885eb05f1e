// The start every program entry makes, written once for both windows: guard, mode, run lock, release.
#include "shell/program_start.h"

#include "shell/command_line.h"
#include "support/desktop/single_instance.h"

namespace sorvik {

TProgramStart::~TProgramStart() {
  if (guardTaken_) ReleaseSingleInstance();
}

bool TProgramStart::Begin(std::string_view firstArgument) {
  if (!CheckSingleInstance("QuirvoPlugIn")) return false;
  guardTaken_ = true;
  settingsMode_ = IsSettingsMode(firstArgument);
  if (!settingsMode_ && !TakeStartingRunsLock(runLock_)) {
    ReleaseSingleInstance();
    guardTaken_ = false;
    return false;
  }
  return true;
}

void TProgramStart::Release() {
  runLock_.reset();
  ReleaseSingleInstance();
}

}  // namespace sorvik
