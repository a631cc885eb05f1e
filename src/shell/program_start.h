// The start every program entry makes: one copy at a time, the mode, a harvest's hold on its data folder.
#pragma once

#include <optional>
#include <string_view>

#include "harvest/run_lock.h"

namespace sorvik {

// What a start holds, from Begin until the window lets go of it (Release) or the entry ends.
class TProgramStart {
 public:
  TProgramStart() = default;
  TProgramStart(const TProgramStart&) = delete;
  TProgramStart& operator=(const TProgramStart&) = delete;
  // Gives up the single-instance guard, if Begin took it.
  ~TProgramStart();

  // Takes the single-instance guard and, for a harvest, the run lock of the data folder it would
  // use. False when another copy runs or another run holds that folder (a harvest then ends as a
  // second copy does, before any window): nothing is held then, and the program ends at once.
  bool Begin(std::string_view firstArgument);

  // Settings mode ("/c" in any letter case), as Begin read it from the first argument.
  bool SettingsMode() const { return settingsMode_; }

  // Lets go of the run lock, then of the guard: for the window to call once its run is over, so
  // the next start need not wait for this process to end.
  void Release();

 private:
  bool guardTaken_ = false;
  bool settingsMode_ = false;
  std::optional<TRunLock> runLock_;
};

}  // namespace sorvik
