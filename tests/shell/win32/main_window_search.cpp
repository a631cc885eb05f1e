// Finding the plug-in's main window by its class and its process, and a control by its id.
#include "main_window_search.h"

#include <string>

namespace sorvik::test {

// Both searches hand a struct on the stack through LPARAM to a callback, which returns TRUE to go
// on and FALSE at the first match; without a match the handle stays null.
HWND FindMainWindow(DWORD processId) { return FindTopWindow(processId, L"TFormDLL"); }

HWND FindTopWindow(DWORD processId, const wchar_t* className) {
  struct Search {
    DWORD id;
    const wchar_t* className;
    HWND found;
  } search{processId, className, nullptr};
  EnumWindows(
      [](HWND w, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        // Holds 31 characters and the terminator; a longer class name is cut and so never equals
        // the one sought.
        wchar_t name[32] = {};
        GetClassNameW(w, name, 32);
        if (owner != s->id || std::wstring(name) != s->className) return TRUE;
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND FindControl(HWND window, int id) {
  struct Search {
    int id;
    HWND found;
  } search{id, nullptr};
  // Visits grandchildren as well, so a control inside a panel is found too.
  EnumChildWindows(
      window,
      [](HWND child, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        if (GetDlgCtrlID(child) != s->id) return TRUE;
        s->found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace sorvik::test
