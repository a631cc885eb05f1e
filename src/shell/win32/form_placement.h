// Keeps the main window's position, size and state between starts, in the registry.
#pragma once

#include "support/platform/win32/windows_api.h"

#include <string>

namespace sorvik::win32 {

// Stored under HKEY_CURRENT_USER\software\Tavrel\Quirvo\<subkey> as the placement record of
// shell/placement_record.h, which is the system's own (GetWindowPlacement), whose normal
// rectangle is the outer one, frame included. Restoring sets that same record, so a window reopens exactly
// where it was and never creeps by its frame.
class TFormPlacement {
 public:
  explicit TFormPlacement(std::string subkey) : subkey_(std::move(subkey)) {}

  // Applies the stored normal rectangle to the hidden `window` before it is first shown, and
  // keeps the stored state for ShowCommand; nothing stored, or something unreadable, keeps the
  // window where it was made. A rectangle smaller than `minimum` grows to it.
  void Restore(HWND window, SIZE minimum);
  // The ShowWindow command that shows the window in its restored state.
  int ShowCommand() const { return showCommand_; }
  // Stores the placement. Throws std::runtime_error when the registry cannot be written.
  void Save(HWND window);

 private:
  std::string subkey_;
  int showCommand_ = SW_SHOWNORMAL;
};

}  // namespace sorvik::win32
