// What the Win32 windows' controls share: the designed font, child windows, panels, keys.
#pragma once

#include <initializer_list>
#include <string>

#include "support/platform/win32/windows_api.h"

namespace sorvik::win32 {

// Messages the windows post or send to themselves.
inline constexpr UINT kMsgEscape = WM_APP + 1;      // Esc pressed in one of the window's controls
inline constexpr UINT kMsgActivated = WM_APP + 2;   // the window has been activated: tell the logic
inline constexpr UINT kMsgSwitchPage = WM_APP + 3;  // Ctrl+Tab (wParam 0) or Ctrl+Shift+Tab (1)

// "ＭＳ Ｐゴシック", height -12 (9 points at 96 dots per inch, whatever the screen), in the
// Shift_JIS character set; underlined for links. Deleted with its owner.
class TFont {
 public:
  explicit TFont(bool underline = false);
  ~TFont();
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;
  HFONT get() const { return font_; }

 private:
  HFONT font_;
};

// A child window with the designed font, placed in its parent's client area.
HWND CreateChild(HWND parent, const wchar_t* windowClass, const std::wstring& text, DWORD style, RECT place, int id,
                 HFONT font, DWORD exStyle = 0);

// A rectangle from its left, top, width and height.
constexpr RECT Place(int x, int y, int width, int height) { return RECT{x, y, x + width, y + height}; }

// Registers a window class of the application's own controls: `extraBytes` of window data, the
// arrow cursor, no background (each paints all of itself). Call it once per class and process.
bool RegisterControlClass(const wchar_t* className, WNDPROC proc, int extraBytes);

// The panel window class (kPanelClass): an area with an optional lowered bevel and its text
// centred, which hands its children's notices on to its own parent. Registered once per process.
void RegisterPanelClass();
HWND CreatePanel(HWND parent, RECT place, int id, HFONT font, bool loweredBevel);
// Where the panel's text may go: from its left edge to `x` (by default its whole width), centred
// there and cut with an ellipsis where it would pass `x`; and that area in the panel's client area.
void SetPanelTextEnd(HWND panel, int x);
RECT PanelTextArea(HWND panel);

// A tooltip window of `owner` in `font` that shows `hint` over each of `tools`, children of
// `parent`; null when the system could not make one (the window then works without hints).
HWND CreateHints(HWND owner, HFONT font, HWND parent, std::initializer_list<HWND> tools, std::wstring hint);

// Makes `control` send kMsgEscape to `window` for Esc and kMsgSwitchPage for Ctrl+Tab and
// Ctrl+Shift+Tab, and move the focus for Tab and Shift+Tab to the next control of `window` that
// takes it: the window handles its keys itself, because
// the loops that dispatch its messages (the run's waits among them) are not dialog loops.
void ForwardKeys(HWND control, HWND window);

}  // namespace sorvik::win32
