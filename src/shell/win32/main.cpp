// Program entry on Windows: one copy at a time, one main window, the mode from the first argument.
#include "support/platform/win32/windows_api.h"
// After windows.h, which they build on.
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>

#include "shell/command_line.h"
#include "shell/program_start.h"
#include "shell/win32/main_window.h"
#include "support/platform/win32/message_pump.h"
#include "support/platform/win32/win32_text.h"

namespace {

// The first argument as code page 932 bytes; "" when there is none.
std::string FirstArgument() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!arguments) return "";
  std::string first = count > 1 ? sorvik::win32::Narrow(arguments[1]) : "";
  LocalFree(arguments);
  return first;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const std::string first = FirstArgument();
  // Answered before the guard and any window of the plug-in's, in a message box as Windows GUI
  // programs answer: there is no console to print to, and a copy that only answers must neither
  // start a run nor keep a running plug-in from starting.
  if (const auto request = sorvik::InformationRequestOf(first); request != sorvik::TInformationRequest::None) {
    MessageBoxW(nullptr, sorvik::win32::Widen(sorvik::InformationText(request)).c_str(), L"Sorvik",
                MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
    return 0;
  }
  sorvik::TProgramStart start;
  if (!start.Begin(first)) {
    // Another copy runs: its window comes to the front, restored if it was minimised. A start by
    // the user (or by the host the user works in) may hand the foreground on.
    if (HWND running = FindWindowW(L"TFormDLL", nullptr)) {
      if (IsIconic(running)) ShowWindow(running, SW_RESTORE);
      SetForegroundWindow(running);
    }
    return 0;
  }
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES |
                                                     ICC_PROGRESS_CLASS | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  // ShellExecuteExW hands links to handlers of which some need COM on the calling thread, in a
  // single-threaded apartment as a window's thread has it. A failure leaves the links to the
  // handlers that do without.
  const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  try {
    sorvik::win32::TFormDLL form(start.SettingsMode());
    form.Logic().SetHoldsRelease([&start] { start.Release(); });
    form.RestoreFormState();
    form.Show();
    // Runs until the window, once no run or wait is left to unwind, ends it.
    sorvik::RunMessageLoop();
    // Leaving the block destroys the window: the form-state stores save once more if no close
    // came, and the log writes its end line.
  } catch (...) {
    // Only the window's own making throws this far; without a window there is nothing to show.
  }
  if (com) CoUninitialize();
  return 0;
}
