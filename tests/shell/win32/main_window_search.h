// Finding the plug-in's main window from outside, as the host does: by its class and its process.
#pragma once

#include "support/platform/windows_api.h"

namespace sorvik::test {

// The top-level window of class "TFormDLL" that `processId` owns; null when it has none (yet).
HWND FindMainWindow(DWORD processId);

}  // namespace sorvik::test
