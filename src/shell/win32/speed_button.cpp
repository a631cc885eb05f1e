// The speed button window class: its drawing (themed or classic), hover and press tracking, and its click.
#include "shell/win32/speed_button.h"

#include <uxtheme.h>
#include <vssym32.h>

#include "shell/win32/control_ids.h"
#include "shell/win32/controls.h"

namespace sorvik::win32 {
namespace {

// The window's extra bytes: its picture, and its state bits.
constexpr int kPictureSlot = 0;
// The state follows the picture handle, so the class needs two LONG_PTRs of extra bytes, as
// RegisterSpeedButtonClass asks for.
constexpr int kStateSlot = sizeof(LONG_PTR);
constexpr LONG_PTR kHot = 1;       // the mouse is over it
constexpr LONG_PTR kPressed = 2;   // the left button went down on it and is still held
constexpr LONG_PTR kTracking = 4;  // a WM_MOUSELEAVE has been asked for

LONG_PTR State(HWND button) { return GetWindowLongPtrW(button, kStateSlot); }

// An unchanged state returns early, so the stream of mouse moves over a lit button causes no
// repainting.
void SetState(HWND button, LONG_PTR state) {
  if (State(button) == state) return;
  SetWindowLongPtrW(button, kStateSlot, state);
  InvalidateRect(button, nullptr, TRUE);
}

// While the button has the capture, the mouse may be left of or above it, giving negative
// coordinates. The casts to short keep the sign: 0xFFFB is -5, not 65531.
bool Inside(HWND button, LPARAM lp) {
  RECT r;
  GetClientRect(button, &r);
  const POINT at{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  return PtInRect(&r, at) != FALSE;
}

void Clicked(HWND button) {
  SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
}

void Paint(HWND button) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(button, &ps);
  RECT r;
  GetClientRect(button, &r);
  const LONG_PTR state = State(button);
  // Dragging off a held button clears kHot but not kPressed, so it looks released until the mouse
  // comes back.
  const bool pressed = (state & kPressed) && (state & kHot);
  const bool enabled = IsWindowEnabled(button) != FALSE;
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  HTHEME theme = IsAppThemed() ? OpenThemeData(button, L"TOOLBAR") : nullptr;
  if (theme) {
    const int part = !enabled ? TS_DISABLED : pressed ? TS_PRESSED : (state & kHot) ? TS_HOT : TS_NORMAL;
    if (IsThemeBackgroundPartiallyTransparent(theme, TP_BUTTON, part)) DrawThemeParentBackground(button, dc, &r);
    DrawThemeBackground(theme, dc, TP_BUTTON, part, &r, nullptr);
    CloseThemeData(theme);
  } else if (enabled && (state & kHot)) {
    RECT edge = r;
    DrawEdge(dc, &edge, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  }
  if (auto picture = reinterpret_cast<HICON>(GetWindowLongPtrW(button, kPictureSlot))) {
    ICONINFO info{};
    int cx = 16;
    int cy = 16;
    if (GetIconInfo(picture, &info)) {
      BITMAP bits{};
      // An icon without a colour bitmap keeps two masks stacked in one, so a 32 x 64 bitmap means
      // a 32 x 32 picture.
      if (GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bits, &bits)) {
        cx = bits.bmWidth;
        cy = info.hbmColor ? bits.bmHeight : bits.bmHeight / 2;
      }
      // GetIconInfo makes new bitmaps for the caller; kept, they would leak at each paint.
      if (info.hbmColor) DeleteObject(info.hbmColor);
      if (info.hbmMask) DeleteObject(info.hbmMask);
    }
    const int shift = pressed ? 1 : 0;
    // A 16 x 16 picture in a 23 x 22 button lands at 3, 3, and at 4, 4 while pressed.
    const int x = (r.right - cx) / 2 + shift;
    const int y = (r.bottom - cy) / 2 + shift;
    if (enabled) {
      DrawIconEx(dc, x, y, picture, cx, cy, 0, nullptr, DI_NORMAL);
    } else {
      DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(picture), 0, x, y, cx, cy, DST_ICON | DSS_DISABLED);
    }
  }
  EndPaint(button, &ps);
}

LRESULT CALLBACK SpeedButtonProc(HWND button, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT:
      Paint(button);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT fills it all
    case WM_MOUSEMOVE: {
      LONG_PTR state = State(button);
      // A leave request is good for one WM_MOUSELEAVE, which clears kTracking so the next move
      // asks again. If the request fails, the bit stays clear and the next move retries.
      if (!(state & kTracking)) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, button, 0};
        if (TrackMouseEvent(&track)) state |= kTracking;
      }
      SetState(button, Inside(button, lp) ? state | kHot : state & ~kHot);
      return 0;
    }
    case WM_MOUSELEAVE:
      SetState(button, State(button) & ~(kHot | kTracking));
      return 0;
    case WM_LBUTTONDOWN:
    // The second press of a quick pair can arrive as a double click; handled alike, it still
    // counts as a click of its own.
    case WM_LBUTTONDBLCLK:
      // No SetFocus here: the focus stays with the control that had it.
      SetCapture(button);
      SetState(button, State(button) | kPressed | kHot);
      return 0;
    case WM_LBUTTONUP: {
      const LONG_PTR state = State(button);
      // A release whose press began elsewhere, or was cancelled by losing the capture, is no
      // click.
      if (!(state & kPressed)) return 0;
      // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back here at once; that
      // handler then finds nothing to change.
      SetState(button, state & ~kPressed);
      if (GetCapture() == button) ReleaseCapture();
      // Letting go outside the button cancels the click. The parent handles the click inside this
      // call, so it comes last, with state and capture already settled.
      if (Inside(button, lp)) Clicked(button);
      return 0;
    }
    // Losing the capture to another window ends the press without a click.
    case WM_CAPTURECHANGED:
      SetState(button, State(button) & ~kPressed);
      return 0;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case BM_CLICK:
      Clicked(button);
      return 0;
    case BM_SETIMAGE:
      if (wp != IMAGE_ICON) return 0;
      {
        // The previous picture goes back to the sender, and nothing here destroys either one.
        const LONG_PTR old = SetWindowLongPtrW(button, kPictureSlot, lp);
        InvalidateRect(button, nullptr, TRUE);
        return old;
      }
    case BM_GETIMAGE:
      return wp == IMAGE_ICON ? GetWindowLongPtrW(button, kPictureSlot) : 0;
    // Both change the look without passing through SetState, so the repaint is asked for here.
    case WM_ENABLE:
    case WM_THEMECHANGED:
      InvalidateRect(button, nullptr, TRUE);
      return 0;
    default:
      return DefWindowProcW(button, msg, wp, lp);
  }
}

void RegisterSpeedButtonClass() {
  // The static initializer registers the class at the first button only; later calls reuse it.
  static const bool registered = RegisterControlClass(kSpeedButtonClass, SpeedButtonProc, 2 * sizeof(LONG_PTR));
  (void)registered;
}

}  // namespace

HWND CreateSpeedButton(HWND parent, RECT place, int id, HICON picture) {
  RegisterSpeedButtonClass();
  HWND button = CreateWindowExW(0, kSpeedButtonClass, L"", WS_CHILD | WS_VISIBLE, place.left, place.top,
                                place.right - place.left, place.bottom - place.top, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (button) SetWindowLongPtrW(button, kPictureSlot, reinterpret_cast<LONG_PTR>(picture));
  return button;
}

}  // namespace sorvik::win32
