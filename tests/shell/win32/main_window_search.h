// Finding the plug-in's main window from outside, as the host does (by its class and its process), and its controls by
// id.
#pragma once

#include "support/platform/win32/windows_api.h"

namespace sorvik::test {

// The top-level window of class `className` that `processId` owns; null when it has none (yet).
HWND FindTopWindow(DWORD processId, const wchar_t* className);

// The top-level window of class "TFormDLL" that `processId` owns; null when it has none (yet).
HWND FindMainWindow(DWORD processId);

// The control `id` of `window`, wherever it lies among its descendants; null when there is none.
HWND FindControl(HWND window, int id);

}  // namespace sorvik::test
