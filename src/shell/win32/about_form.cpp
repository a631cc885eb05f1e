// The About box on Windows, filled once from the program's own version information.
#include "shell/win32/about_form.h"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>

#include "shell/win32/control_ids.h"
#include "shell/win32/owner_dispatch.h"
#include "shell/window_texts.h"
#include "support/desktop/executable_path.h"
#include "support/platform/win32/win32_text.h"
#include "support/text/cp932.h"
#include "support/version/version_info.h"

namespace sorvik::win32 {
namespace {

// Builds a fixed-size box once, hidden, and afterwards only shows and hides it. The constructor
// creates the window, then runs BuildComponents before FormCreate, because the latter puts
// pictures and version texts into controls that must already exist. Messages pass through
// WindowProc to OnMessage, which hands link clicks to the openDocument_ callback and lets OK, Esc
// and the close button end in BtnCancelClick. The two bitmaps belong to the object and are deleted
// after the window that shows them.
constexpr SIZE kClientSize{334, 204};
constexpr COLORREF kLinkColor = RGB(0, 0, 0xFF);

// The fixed texts pass through Utf8ToCp932 before Widen; the version strings in FormCreate go to
// Widen directly.
std::wstring Text(const char* utf8) { return Widen(Utf8ToCp932(utf8)); }

// A glyph may reach past its advance (the last one of an italic or a smoothed font): room for it.
constexpr int kOverhang = 2;

// Sizes a label to its text, as a label of the design does: measured as the label draws it, one
// line that never wraps, so a label a pixel short would lose that pixel, never its last word.
void FitToText(HWND label) {
  const int length = GetWindowTextLengthW(label);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(label, text.data(), length + 1);
  HDC dc = GetDC(label);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
  RECT size{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), length, &size, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  const int width = length > 0 ? static_cast<int>(size.right) + kOverhang : 0;
  SetWindowPos(label, nullptr, 0, 0, width, std::max<int>(size.bottom, 12), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The right edge of a control in its parent's client area.
int RightEdge(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return static_cast<int>(r.right);
}

// Needed on the button itself because key messages go to the window with the focus, which is
// normally the button and not the box.
LRESULT CALLBACK OkKeysProc(HWND button, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  // Esc and Enter press the box's one button, as in a dialog.
  if (msg == WM_KEYDOWN && (wp == VK_ESCAPE || wp == VK_RETURN)) {
    // BM_CLICK makes the button send BN_CLICKED to the box, so the keys take the same path as the
    // mouse.
    SendMessageW(button, BM_CLICK, 0, 0);
    return 0;
  }
  // A subclass must be taken off before its window is gone; the id 3 has to match the one given to
  // SetWindowSubclass.
  if (msg == WM_NCDESTROY) RemoveWindowSubclass(button, OkKeysProc, 3);
  return DefSubclassProc(button, msg, wp, lp);
}

}  // namespace

TAboutForm::TAboutForm(HWND owner, std::function<void(const std::string&)> openDocument)
    : openDocument_(std::move(openDocument)) {
  // Runs once per process, since a second registration of the same class name would fail. A
  // failure is remembered too: every later construction throws.
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = kAboutFormClass;
    return RegisterClassExW(&wc) != 0;
  }();
  if (!registered) throw std::runtime_error("cannot register the About box's class");

  // A dialog's border: fixed size, no minimise or maximise button.
  constexpr DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  constexpr DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  // The design gives the client area, so the outer size is worked out from it for these very
  // styles; the same two constants must go to CreateWindowExW.
  RECT outer{0, 0, kClientSize.cx, kClientSize.cy};
  AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  // Centred over the main window.
  RECT over{0, 0, 0, 0};
  GetWindowRect(owner, &over);
  // With an owner from 100 to 900 and a box 340 wide, x is 100 + (800 - 340) / 2 = 330. A box
  // wider than its owner sticks out equally on both sides.
  const int x = over.left + (over.right - over.left - width) / 2;
  const int y = over.top + (over.bottom - over.top - height) / 2;
  window_ = CreateWindowExW(exStyle, kAboutFormClass, Text(kAboutCaption).c_str(), style, x, y, width, height, owner,
                            nullptr, GetModuleHandleW(nullptr), this);
  if (!window_) throw std::runtime_error("cannot create the About box");
  BuildComponents();
  FormCreate();
}

TAboutForm::~TAboutForm() {
  // The window goes first, as its static controls still refer to the bitmaps. STM_SETIMAGE does
  // not hand over ownership, so they are deleted here.
  if (window_) DestroyWindow(window_);
  if (subPicture_) DeleteObject(subPicture_);
  if (mainPicture_) DeleteObject(mainPicture_);
}

void TAboutForm::BuildComponents() {
  HFONT font = font_.get();
  SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ImageMain = CreateChild(window_, L"STATIC", L"", WS_VISIBLE | SS_BITMAP, Place(8, 8, 64, 64), kImageMain, font);
  ImageSub = CreateChild(window_, L"STATIC", L"", SS_BITMAP, Place(232, 16, 32, 32), kImageSub, font);
  auto label = [&](int x, int y, int id, const std::wstring& text, DWORD extra = 0, HFONT f = nullptr) {
    HWND l = CreateChild(window_, L"STATIC", text, WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX | extra,
                         Place(x, y, 1, 12), id, f ? f : font);
    FitToText(l);
    return l;
  };
  LabelTitle = label(80, 8, kLabelTitle, L"");
  LabelVersion = label(80, 32, kLabelVersion, L"");
  LabelCopyLeft = label(80, 56, kLabelCopyLeft, L"");
  Label2 = label(8, 76, kLabel2, Text(kLatestVersionText));
  Label3 = label(32, 96, kLabel3, Text(kAuthorHomePage), SS_NOTIFY, linkFont_.get());
  Label1 = label(8, 120, kLabel1, Text(kSupportText));
  Label4 = label(32, 144, kLabel4, Text(kSupportBoard), SS_NOTIFY, linkFont_.get());
  BtnCancel = CreateChild(window_, L"BUTTON", Text(kAboutOk), WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                          Place(127, 169, 75, 25), kBtnCancel, font);
  SetWindowSubclass(BtnCancel, OkKeysProc, 3, 0);

  Hints = CreateHints(window_, font, window_, {Label3, Label4}, Text(kHomePageHint));
}

void TAboutForm::FormCreate() {
  // The icon at 32 x 32 on the hidden surface, then that picture stretched to twice its size,
  // copied pixel for pixel. Asked for at that size: the system's own icon size grows with the
  // screen's dots per inch (48 x 48 at 144), and drawn at that size it would be cropped.
  auto icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, 32, 32, 0));
  HDC screen = GetDC(window_);
  HDC sub = CreateCompatibleDC(screen);
  HDC main = CreateCompatibleDC(screen);
  subPicture_ = CreateCompatibleBitmap(screen, 32, 32);
  mainPicture_ = CreateCompatibleBitmap(screen, 64, 64);
  HGDIOBJ oldSub = SelectObject(sub, subPicture_);
  HGDIOBJ oldMain = SelectObject(main, mainPicture_);
  RECT all{0, 0, 32, 32};
  FillRect(sub, &all, GetSysColorBrush(COLOR_BTNFACE));
  if (icon) {
    DrawIconEx(sub, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
    DestroyIcon(icon);
  }
  SetStretchBltMode(main, COLORONCOLOR);
  StretchBlt(main, 0, 0, 64, 64, sub, 0, 0, 32, 32, SRCCOPY);
  SelectObject(sub, oldSub);
  SelectObject(main, oldMain);
  DeleteDC(sub);
  DeleteDC(main);
  ReleaseDC(window_, screen);
  SendMessageW(ImageSub, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(subPicture_));
  SendMessageW(ImageMain, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(mainPicture_));

  TVersion v;
  GetVersionInfo(ExecutablePath(), v);
  SetWindowTextW(LabelTitle, Widen(v.ProductName).c_str());
  SetWindowTextW(LabelVersion, (Text(kVersionPrefix) + Widen(v.FileVersion)).c_str());
  SetWindowTextW(LabelCopyLeft, (Text(kAuthorPrefix) + Widen(v.LegalCopyright)).c_str());
  for (HWND l : {LabelTitle, LabelVersion, LabelCopyLeft}) FitToText(l);
  FitBoxToLabels();
}

void TAboutForm::FitBoxToLabels() {
  // A font wider than the design's (another face standing in for it) must not cut a label at the
  // box's edge: the box grows to its widest label, the margin of its left side kept on the right.
  int widest = 0;
  for (HWND l : {LabelTitle, LabelVersion, LabelCopyLeft, Label2, Label3, Label1, Label4}) {
    widest = std::max(widest, RightEdge(l) + 8);
  }
  RECT client;
  GetClientRect(window_, &client);
  if (widest <= client.right) return;
  RECT outer;
  GetWindowRect(window_, &outer);
  const int grow = widest - static_cast<int>(client.right);
  SetWindowPos(window_, nullptr, outer.left - grow / 2, outer.top, outer.right - outer.left + grow,
               outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT ok;
  GetWindowRect(BtnCancel, &ok);
  MapWindowPoints(HWND_DESKTOP, window_, reinterpret_cast<POINT*>(&ok), 2);
  SetWindowPos(BtnCancel, nullptr, ok.left + grow / 2, ok.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Neither the position nor the texts are worked out again here; the box reappears where it was
// hidden.
void TAboutForm::Show() {
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  BringWindowToTop(window_);
  SetFocus(BtnCancel);
}

LRESULT CALLBACK TAboutForm::WindowProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  // The object's address was given to CreateWindowExW as the creation parameter.
  return win32::DispatchToOwner<TAboutForm>(window, msg, wp, lp,
                                            [&](TAboutForm& self) { return self.OnMessage(msg, wp, lp); });
}

LRESULT TAboutForm::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      // A static control tells of a click only with the left button.
      if (id == kLabel3 && HIWORD(wp) == STN_CLICKED) Label3Click();
      if (id == kLabel4 && HIWORD(wp) == STN_CLICKED) Label4Click();
      if (id == kBtnCancel && HIWORD(wp) == BN_CLICKED) BtnCancelClick();
      return 0;
    }
    case WM_CTLCOLORSTATIC:
      // Lets the returned brush show behind the letters. That brush belongs to the system and must
      // not be deleted.
      SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
      if (IsLink(reinterpret_cast<HWND>(lp))) SetTextColor(reinterpret_cast<HDC>(wp), kLinkColor);
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_SETCURSOR:
      if (IsLink(reinterpret_cast<HWND>(wp))) {
        // Returning TRUE ends the handling; passing the message on would put the class's arrow
        // cursor back.
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    case WM_ACTIVATE:
      // Brings the focus back to OK on each activation, so that Esc and Enter reach OkKeysProc.
      if (LOWORD(wp) != WA_INACTIVE) SetFocus(BtnCancel);
      return 0;
    case WM_KEYDOWN:
      // Reached when the box itself has the focus instead of the button.
      if (wp == VK_ESCAPE) BtnCancelClick();
      return 0;
    // Must not reach DefWindowProcW, which would destroy the window while the object still holds
    // its handle for the next Show.
    case WM_CLOSE:
      // The title bar's close button hides the box as OK does.
      BtnCancelClick();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, msg, wp, lp);
}

void TAboutForm::Label3Click() {
  // With an empty callback a click does nothing.
  if (openDocument_) openDocument_(kAuthorHomePage);
}

void TAboutForm::Label4Click() {
  if (openDocument_) openDocument_(kSupportBoard);
}

void TAboutForm::BtnCancelClick() { ShowWindow(window_, SW_HIDE); }

}  // namespace sorvik::win32
