// The Win32 windows' shared control helpers: the font, child windows, tooltips, the panel class, key forwarding.
#include "shell/win32/controls.h"

#include <commctrl.h>

#include "shell/win32/control_ids.h"

namespace sorvik::win32 {
namespace {

// The panel keeps its font, its bevel and where its text ends (0: at its right edge) in its
// window's extra bytes.
constexpr int kPanelFontSlot = 0;
constexpr int kPanelBevelSlot = sizeof(LONG_PTR);
// The slots are byte offsets, each one LONG_PTR wide: 0, 8 and 16 in a 64-bit process, 24 bytes in
// all, which RegisterPanelClass reserves. A new slot needs kPanelSlots raised with it.
constexpr int kPanelTextEndSlot = 2 * sizeof(LONG_PTR);
constexpr int kPanelSlots = 3;

// Paints from back to front: face colour over the whole client area, then the bevel, then the
// text. The fill must cover everything, because the class has no background brush and
// WM_ERASEBKGND erases nothing.
void PaintPanel(HWND panel) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(panel, &ps);
  RECT whole;
  GetClientRect(panel, &whole);
  FillRect(dc, &whole, GetSysColorBrush(COLOR_BTNFACE));
  if (GetWindowLongPtrW(panel, kPanelBevelSlot)) DrawEdge(dc, &whole, BDR_SUNKENOUTER, BF_RECT);
  RECT r = PanelTextArea(panel);
  const int length = GetWindowTextLengthW(panel);
  if (length > 0) {
    // GetWindowTextW counts the terminating null in its buffer size, hence the extra character,
    // which the resize below drops again.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(panel, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(GetWindowLongPtrW(panel, kPanelFontSlot)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawTextW(dc, text.c_str(), length, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old);
  }
  EndPaint(panel, &ps);
}

LRESULT CALLBACK PanelProc(HWND panel, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT:
      PaintPanel(panel);
      return 0;
    case WM_SETFONT:
      // Only the handle is stored, and PanelProc never deletes it: the font's owner must keep it
      // alive as long as the panel may paint.
      SetWindowLongPtrW(panel, kPanelFontSlot, static_cast<LONG_PTR>(wp));
      if (LOWORD(lp)) InvalidateRect(panel, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return GetWindowLongPtrW(panel, kPanelFontSlot);
    case WM_SETTEXT: {
      const LRESULT done = DefWindowProcW(panel, msg, wp, lp);
      // The text is drawn by PaintPanel, centred, so a new text can move every glyph: the whole
      // panel is repainted, after the default procedure has stored the text.
      InvalidateRect(panel, nullptr, TRUE);
      return done;
    }
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT fills it all
    // The children's notices belong to the window that holds the panel.
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
      // The parent's result goes back to the child, which matters for the colour messages, whose
      // result is the background brush. A panel within a panel passes the message up one level at
      // a time.
      return SendMessageW(GetParent(panel), msg, wp, lp);
    default:
      return DefWindowProcW(panel, msg, wp, lp);
  }
}

// Sees the control's messages before its own procedure does. The keys handled here return 0 and
// never reach the control; the rest goes on through DefSubclassProc. `window` is the reference
// data given by ForwardKeys.
LRESULT CALLBACK KeyForwardProc(HWND control, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR window) {
  if (msg == WM_KEYDOWN && wp == VK_ESCAPE) {
    SendMessageW(reinterpret_cast<HWND>(window), kMsgEscape, 0, reinterpret_cast<LPARAM>(control));
    return 0;
  }
  if (msg == WM_KEYDOWN && wp == VK_TAB) {
    // GetKeyState sets the high bit while a key is down, which makes its SHORT negative.
    const bool back = GetKeyState(VK_SHIFT) < 0;
    // Ctrl is tested before the focus moves, so Ctrl+Tab switches the page and leaves the focus to
    // the window's handler.
    if (GetKeyState(VK_CONTROL) < 0) {
      SendMessageW(reinterpret_cast<HWND>(window), kMsgSwitchPage, back ? 1 : 0, reinterpret_cast<LPARAM>(control));
      return 0;
    }
    if (HWND next = GetNextDlgTabItem(reinterpret_cast<HWND>(window), control, back)) SetFocus(next);
    return 0;
  }
  // A subclass must be taken off before its window is gone; the procedure and the id 1 have to
  // match those in ForwardKeys, or nothing is removed.
  if (msg == WM_NCDESTROY) RemoveWindowSubclass(control, KeyForwardProc, 1);
  return DefSubclassProc(control, msg, wp, lp);
}

}  // namespace

TFont::TFont(bool underline)
    : font_(CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, underline ? TRUE : FALSE, FALSE, SHIFTJIS_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                        L"ＭＳ Ｐゴシック")) {}

TFont::~TFont() {
  if (font_) DeleteObject(font_);
}

HWND CreateChild(HWND parent, const wchar_t* windowClass, const std::wstring& text, DWORD style, RECT place, int id,
                 HFONT font, DWORD exStyle) {
  // For a child window the menu argument carries the control id; the step through INT_PTR widens
  // the int to a pointer's size.
  HWND child = CreateWindowExW(exStyle, windowClass, text.c_str(), WS_CHILD | style, place.left, place.top,
                               place.right - place.left, place.bottom - place.top, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (child && font) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return child;
}

bool RegisterControlClass(const wchar_t* className, WNDPROC proc, int extraBytes) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = extraBytes;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = className;
  return RegisterClassExW(&wc) != 0;
}

HWND CreateHints(HWND owner, HFONT font, HWND parent, std::initializer_list<HWND> tools, std::wstring hint) {
  HWND hints =
      CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!hints) return nullptr;
  SendMessageW(hints, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  for (HWND tool : tools) {
    TTTOOLINFOW info{};
    info.cbSize = sizeof info;
    // TTF_IDISHWND makes uId a window handle, so the hint covers the whole control; TTF_SUBCLASS
    // lets the tooltip pick up the mouse messages itself, with no relaying by the window.
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = parent;
    info.uId = reinterpret_cast<UINT_PTR>(tool);
    info.lpszText = hint.data();
    SendMessageW(hints, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  }
  return hints;
}

void RegisterPanelClass() {
  // The static's initialiser runs on the first call only; registering the same class name again
  // would fail.
  static const bool registered = RegisterControlClass(kPanelClass, PanelProc, kPanelSlots * sizeof(LONG_PTR));
  (void)registered;
}

HWND CreatePanel(HWND parent, RECT place, int id, HFONT font, bool loweredBevel) {
  RegisterPanelClass();
  // WS_EX_CONTROLPARENT lets GetNextDlgTabItem step into the panel's children, so Tab reaches
  // them; WS_CLIPCHILDREN keeps the panel's full fill from painting over them.
  HWND panel =
      CreateChild(parent, kPanelClass, L"", WS_VISIBLE | WS_CLIPCHILDREN, place, id, font, WS_EX_CONTROLPARENT);
  if (panel) {
    SetWindowLongPtrW(panel, kPanelBevelSlot, loweredBevel ? 1 : 0);
    SendMessageW(panel, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  return panel;
}

void SetPanelTextEnd(HWND panel, int x) {
  SetWindowLongPtrW(panel, kPanelTextEndSlot, x);
  InvalidateRect(panel, nullptr, TRUE);
}

RECT PanelTextArea(HWND panel) {
  RECT r;
  GetClientRect(panel, &r);
  const LONG_PTR end = GetWindowLongPtrW(panel, kPanelTextEndSlot);
  // In a panel 200 wide, an end of 150 cuts the area to 0..150, while 0 (a new panel's zeroed
  // slot) or 250 leaves it at 200. The end is checked at each call, so it holds when the panel is
  // resized.
  if (end > 0 && end < r.right) r.right = static_cast<LONG>(end);
  return r;
}

void ForwardKeys(HWND control, HWND window) {
  // A second call for the same control replaces the target window, as procedure and id together
  // name the subclass.
  SetWindowSubclass(control, KeyForwardProc, 1, reinterpret_cast<DWORD_PTR>(window));
}

}  // namespace sorvik::win32
