// The main window on Windows: its controls, their layout, and the messages it forwards to the window logic.
#include "shell/win32/main_window.h"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "shell/win32/about_form.h"
#include "shell/win32/button_pictures.h"
#include "shell/win32/control_ids.h"
#include "shell/win32/owner_dispatch.h"
#include "shell/win32/speed_button.h"
#include "shell/window_design.h"
#include "shell/window_texts.h"
#include "support/desktop/open_document.h"
#include "support/loop/message_loop.h"
#include "support/platform/win32/message_pump.h"
#include "support/platform/win32/win32_text.h"
#include "support/text/cp932.h"

namespace sorvik::win32 {
namespace {

// The designed sizes (window_design.h), in pixels whatever the screen.
constexpr RECT DesignPlace(const TDesignRect& r) { return Place(r.X, r.Y, r.Width, r.Height); }
constexpr RECT kDesignedPlace = DesignPlace(kFormDesignedPlace);     // outer, frame included
constexpr SIZE kMinimumSize{kFormMinimumWidth, kFormMinimumHeight};  // outer

// A window the desktop does not activate (a host that keeps the focus, focus-stealing rules)
// must still do its job: the first steps then run this long after it was first shown.
constexpr UINT_PTR kActivationTimer = 1;
constexpr UINT kActivationDelayMs = 200;
// CloseLater's.
constexpr UINT_PTR kCloseTimer = 2;
// ShowLater's.
constexpr UINT_PTR kShowTimer = 3;

std::wstring Text(const char* utf8) { return Widen(Utf8ToCp932(utf8)); }

}  // namespace

TFormDLL::TFormDLL(bool settingsMode)
    : logic_(*this, *this, *this, *this, *this, *this, Fetcher, settingsMode),
      Fetcher(logic_, logic_, logic_),
      FormStorage1(logic_.FormStorage1),
      openDocument_(OpenDocument) {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = LoadIconW(wc.hInstance, L"MAINICON");
    wc.hIconSm = static_cast<HICON>(LoadImageW(wc.hInstance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), 0));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = kFormDLLClass;
    return RegisterClassExW(&wc) != 0;
  }();
  if (!registered) throw std::runtime_error("cannot register the main window's class");
  window_ = CreateWindowExW(WS_EX_CONTROLPARENT, kFormDLLClass, Text(kFormCaption).c_str(),
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, kDesignedPlace.left, kDesignedPlace.top,
                            kDesignedPlace.right - kDesignedPlace.left, kDesignedPlace.bottom - kDesignedPlace.top,
                            nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (!window_) throw std::runtime_error("cannot create the main window");
  BuildComponents();
  Layout();
  logic_.FormCreate();
  // A WM_QUIT from outside asks the window to close, the same as WM_CLOSE, in whichever wait it
  // is met.
  SetCloseRequestHandler([this] { OnCloseRequest(); });
}

TFormDLL::~TFormDLL() {
  SetCloseRequestHandler(nullptr);
  logic_.FormDestroy();
  about_.reset();
  if (window_) DestroyWindow(window_);
  for (HICON picture : pictures_) {
    if (picture) DestroyIcon(picture);
  }
}

void TFormDLL::BuildComponents() {
  HFONT font = font_.get();
  SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  Panel1 = CreatePanel(window_, Place(0, 0, 0, kTopStripHeight), kPanel1, font, true);
  SetPanelTextEnd(Panel1, kActivityTextEnd);
  SpeedButtonURL = CreateSpeedButton(Panel1, DesignPlace(kSpeedButtonURLPlace), kSpeedButtonURL, nullptr);
  SpeedButtonAbout = CreateSpeedButton(Panel1, DesignPlace(kSpeedButtonAboutPlace), kSpeedButtonAbout, nullptr);

  PageControl1 = CreateChild(window_, WC_TABCONTROLW, L"", WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP,
                             Place(0, kTopStripHeight, 0, 0), kPageControl1, font);
  for (const char* caption : {kRunPageCaption, kSettingsPageCaption}) {
    std::wstring text = Text(caption);
    TCITEMW tab{};
    tab.mask = TCIF_TEXT;
    tab.pszText = text.data();
    SendMessageW(PageControl1, TCM_INSERTITEMW, static_cast<WPARAM>(SendMessageW(PageControl1, TCM_GETITEMCOUNT, 0, 0)),
                 reinterpret_cast<LPARAM>(&tab));
  }
  Memo1 = CreateChild(window_, L"EDIT", L"",
                      WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | ES_NOHIDESEL,
                      Place(0, 0, 0, 0), kMemo1, font, WS_EX_CLIENTEDGE);
  SendMessageW(Memo1, EM_SETLIMITTEXT, 0, 0);  // as much as memory holds
  Setting.Create(window_, Place(0, 0, 0, 0), kSetting, font);
  // The tab control lies below its pages, which its clipping then keeps it from painting over.
  SetWindowPos(PageControl1, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ShowPage(kSettingsPage);  // the designed active page, TabSheet2

  Panel2 = CreatePanel(window_, Place(0, 0, 0, kButtonStripHeight), kPanel2, font, false);
  const struct {
    HWND* button;
    int id;
    const char* caption;
    TPicture picture;
  } runButtons[] = {{&ButtonPlay, kButtonPlay, kPlayCaption, TPicture::Play},
                    {&ButtonSkip, kButtonSkip, kSkipCaption, TPicture::Skip},
                    {&ButtonStop, kButtonStop, kStopCaption, TPicture::Stop},
                    {&ButtonPause, kButtonPause, kPauseCaption, TPicture::Pause}};
  int i = 0;
  for (const auto& b : runButtons) {
    *b.button = CreateChild(Panel2, L"BUTTON", Text(b.caption), WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                            DesignPlace(RunButtonPlace(i)), b.id, font);
    pictures_[i] = MakePicture(b.picture);
    // With common controls 6 a button shows its picture beside its caption.
    SendMessageW(*b.button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(pictures_[i]));
    ++i;
  }
  pictures_[4] = MakePicture(TPicture::HomePage);
  pictures_[5] = MakePicture(TPicture::About);
  SendMessageW(SpeedButtonURL, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(pictures_[4]));
  SendMessageW(SpeedButtonAbout, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(pictures_[5]));

  // Placed by Layout, not by its own idea of where a status bar goes.
  StatusBar1 = CreateChild(window_, STATUSCLASSNAMEW, L"",
                           WS_VISIBLE | WS_CLIPCHILDREN | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER,
                           Place(0, 0, 0, kStatusBarHeight), kStatusBar1, font);
  RunProgress =
      CreateChild(StatusBar1, PROGRESS_CLASSW, L"", PBS_SMOOTH, Place(0, 3, kProgressWidth, 18), kRunProgress, nullptr);

  Hints = CreateHints(window_, font, Panel1, {SpeedButtonURL}, Text(kHomePageHint));

  for (HWND control : {PageControl1, Memo1, Setting.Handle(), ButtonPlay, ButtonSkip, ButtonStop, ButtonPause}) {
    ForwardKeys(control, window_);
  }
}

void TFormDLL::Layout() {
  if (!StatusBar1) return;
  RECT client;
  GetClientRect(window_, &client);
  const int width = client.right;
  const int height = client.bottom;
  const int statusTop = std::max(kTopStripHeight, height - kStatusBarHeight);
  const int buttonsTop = std::max(kTopStripHeight, statusTop - kButtonStripHeight);
  const int pagesHeight = std::max(0, buttonsTop - kTopStripHeight);

  HDWP moves = BeginDeferWindowPos(6);
  auto move = [&moves](HWND w, int x, int y, int cx, int cy) {
    if (moves) moves = DeferWindowPos(moves, w, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
  };
  move(Panel1, 0, 0, width, kTopStripHeight);
  move(PageControl1, 0, kTopStripHeight, width, pagesHeight);
  RECT page{0, kTopStripHeight, width, kTopStripHeight + pagesHeight};
  SendMessageW(PageControl1, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
  const int pageWidth = std::max(0, static_cast<int>(page.right - page.left));
  const int pageHeight = std::max(0, static_cast<int>(page.bottom - page.top));
  move(Memo1, page.left, page.top, pageWidth, pageHeight);
  move(Setting.Handle(), page.left, page.top, pageWidth, pageHeight);
  move(Panel2, 0, buttonsTop, width, kButtonStripHeight);
  move(StatusBar1, 0, statusTop, width, kStatusBarHeight);
  if (moves) EndDeferWindowPos(moves);
  LayoutStatusBar();
  // Moving a control copies its old pixels along and growing one asks only for its new part to
  // be drawn: the panels centre their text, the buttons sit at the strips' edges, and the status
  // bar cuts its text to its width, so each is drawn whole again.
  RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void TFormDLL::LayoutStatusBar() {
  RECT bar;
  GetClientRect(StatusBar1, &bar);
  // One text; while the progress shows, the text ends where the bar begins.
  const bool progress = IsWindowVisible(RunProgress) != FALSE;
  const int progressLeft = std::max(0, static_cast<int>(bar.right) - kProgressWidth - 4);
  int parts[2] = {progress ? progressLeft - 2 : -1, -1};
  SendMessageW(StatusBar1, SB_SETPARTS, progress ? 2 : 1, reinterpret_cast<LPARAM>(parts));
  SetWindowPos(RunProgress, nullptr, progressLeft, 3, kProgressWidth, std::max(0, static_cast<int>(bar.bottom) - 6),
               SWP_NOZORDER | SWP_NOACTIVATE);
  ShowStatusText();
}

void TFormDLL::RestoreFormState() {
  Forward([this] { FormPlacement1.Restore(window_, kMinimumSize); });
  Forward([this] { FormStorage1.Restore(); });
}

void TFormDLL::Show() {
  open_ = true;
  ShowWindow(window_, FormPlacement1.ShowCommand());
  UpdateWindow(window_);
  if (!shownOnce_) {
    shownOnce_ = true;
    SetTimer(window_, kActivationTimer, kActivationDelayMs, nullptr);
  }
}

LRESULT CALLBACK TFormDLL::WindowProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  return win32::DispatchToOwner<TFormDLL>(window, msg, wp, lp,
                                          [&](TFormDLL& self) { return self.OnMessage(msg, wp, lp); });
}

LRESULT TFormDLL::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SIZE:
      Layout();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lp);
      info->ptMinTrackSize = POINT{kMinimumSize.cx, kMinimumSize.cy};
      return 0;
    }
    case WM_COMMAND:
      if (HIWORD(wp) == BN_CLICKED) OnCommand(LOWORD(wp));
      return 0;
    case WM_NOTIFY: {
      const auto* notice = reinterpret_cast<const NMHDR*>(lp);
      if (notice->hwndFrom == PageControl1 && notice->code == TCN_SELCHANGE) {
        ShowPage(static_cast<int>(SendMessageW(PageControl1, TCM_GETCURSEL, 0, 0)));
      }
      return 0;
    }
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      if (item->CtlID == kSetting) TCheckList::Measure(*item);
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      if (item->CtlID == kSetting) TCheckList::Draw(*item);
      return TRUE;
    }
    case WM_CTLCOLORSTATIC:
      // The memo is read only, yet it is a page of text, not a greyed-out field.
      if (reinterpret_cast<HWND>(lp) == Memo1) {
        SetBkColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_WINDOW));
        SetTextColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_WINDOWTEXT));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
      }
      break;
    case WM_ACTIVATE:
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(window_, focus)) lastFocus_ = focus;
      } else {
        PostMessageW(window_, kMsgActivated, 0, 0);
        SetFocus(lastFocus_ && IsWindowVisible(lastFocus_) && IsWindowEnabled(lastFocus_) ? lastFocus_ : StartFocus());
      }
      return 0;
    case WM_TIMER:
      if (wp == kShowTimer) {
        KillTimer(window_, kShowTimer);
        Forward([this] { logic_.ShowPending(); });
        return 0;
      }
      if (wp == kCloseTimer) {
        KillTimer(window_, kCloseTimer);
        if (open_) OnCloseRequest();
        return 0;
      }
      if (wp != kActivationTimer) break;
      KillTimer(window_, kActivationTimer);
      if (logic_.FActivated) return 0;
      [[fallthrough]];
    case kMsgActivated:
      // The run of harvest mode happens inside the first of these. A window the desktop did not
      // activate has no focus yet: Esc must still reach the run buttons.
      if (!logic_.FActivated && !IsChild(window_, GetFocus())) SetFocus(StartFocus());
      Forward([this] { logic_.FormActivate(); });
      return 0;
    case kMsgSwitchPage:
      SwitchPage(wp != 0);
      return 0;
    case kMsgEscape:
      Forward([this] { logic_.EscapePressed(); });
      return 0;
    case WM_KEYDOWN:
      if (wp == VK_ESCAPE) Forward([this] { logic_.EscapePressed(); });
      return 0;
    case WM_CLOSE:
      OnCloseRequest();
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      // The system ends the process as soon as this returns: everything is stored now.
      if (wp) {
        Forward([this] { logic_.SessionEnding(); });
        open_ = false;
        ShowWindow(window_, SW_HIDE);
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, msg, wp, lp);
}

void TFormDLL::OnCommand(int id) {
  switch (id) {
    case kButtonPlay:
      Forward([this] { logic_.ButtonPlayClick(); });
      break;
    case kButtonPause:
      Forward([this] { logic_.ButtonPauseClick(); });
      break;
    case kButtonSkip:
      Forward([this] { logic_.ButtonSkipClick(); });
      break;
    case kButtonStop:
      Forward([this] { logic_.ButtonStopClick(); });
      break;
    case kSpeedButtonURL:
      Forward([this] { logic_.SpeedButtonURLClick(); });
      break;
    case kSpeedButtonAbout:
      Forward([this] { logic_.SpeedButtonAboutClick(); });
      break;
    default:
      break;
  }
}

HWND TFormDLL::StartFocus() const {
  // Not the memo, which keeps Esc for itself: from the page's tab Esc presses Stop at once.
  return ActivePage() == kRunPage || !IsWindowEnabled(Setting.Handle()) ? PageControl1 : Setting.Handle();
}

void TFormDLL::SwitchPage(bool back) {
  const int count = static_cast<int>(SendMessageW(PageControl1, TCM_GETITEMCOUNT, 0, 0));
  if (count < 2) return;
  const int page = (ActivePage() + (back ? count - 1 : 1)) % count;
  const bool focusOnAPage = GetFocus() == Memo1 || GetFocus() == Setting.Handle();
  ShowPage(page);
  // The focus follows onto the new page when it was on the old one, as in a property sheet.
  if (focusOnAPage) SetFocus(page == kRunPage ? Memo1 : Setting.Handle());
}

void TFormDLL::OnCloseRequest() {
  // Once closed, the window has nothing more to store: a second request (another WM_CLOSE, the
  // quit a system loop posts again as it ends) must not run the closing steps again.
  if (!open_ && shownOnce_) return;
  logic_.CloseRequested();
  // Whatever the closing steps met, the window closes.
  open_ = false;
  ShowWindow(window_, SW_HIDE);
  EndSystemModalLoop();
}

void TFormDLL::EndSystemModalLoop() {
  // A close met inside one of the system's own loops (the system menu, a title-bar drag or a
  // keyboard move) must end that loop too: the program's loop ends the process only once control
  // is back in it, and a hidden window's menu or move loop waits for keys that never come.
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  const bool moving = GetGUIThreadInfo(GetCurrentThreadId(), &info) && (info.flags & GUI_INMOVESIZE);
  SendMessageW(window_, WM_CANCELMODE, 0, 0);
  // Not every move loop ends with the capture it loses; each one ends at Esc, which also puts
  // the window back where the loop found it.
  if (moving) PostMessageW(window_, WM_KEYDOWN, VK_ESCAPE, 0);
}

HWND TFormDLL::Button(TRunButton button) const {
  return RunButtonControl(button, ButtonPlay, ButtonSkip, ButtonStop, ButtonPause);
}

void TFormDLL::SetCaption(const std::string& text) { SetWindowTextW(window_, Widen(text).c_str()); }

void TFormDLL::SetActivity(const std::string& text) { SetWindowTextW(Panel1, Widen(text).c_str()); }

void TFormDLL::SetStatusText(const std::string& text) {
  statusText_ = Widen(text);
  ShowStatusText();
}

void TFormDLL::ShowStatusText() {
  // The status bar cuts a text too long for its part without a sign; shown here with an
  // ellipsis instead, worked out again whenever the part's width changes.
  RECT part{};
  SendMessageW(StatusBar1, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&part));
  int borders[3] = {};
  SendMessageW(StatusBar1, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
  // The part's text stands a few pixels in from its frame on either side.
  const int room = static_cast<int>(part.right - part.left) - 2 * borders[0] - 6;
  std::wstring shown = statusText_;
  // An empty text needs no room, even in a bar not laid out yet.
  HDC dc = shown.empty() ? nullptr : GetDC(StatusBar1);
  if (dc) {
    const HGDIOBJ before = SelectObject(dc, font_.get());
    SIZE whole{};
    GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &whole);
    if (whole.cx > room) {
      const wchar_t ellipsis[] = L"\u2026";
      SIZE mark{};
      GetTextExtentPoint32W(dc, ellipsis, 1, &mark);
      int fit = 0;
      GetTextExtentExPointW(dc, shown.c_str(), static_cast<int>(shown.size()),
                            std::max(0, room - static_cast<int>(mark.cx)), &fit, nullptr, &whole);
      shown.resize(static_cast<std::size_t>(std::max(0, fit)));
      shown += ellipsis;
    }
    SelectObject(dc, before);
    ReleaseDC(StatusBar1, dc);
  }
  SendMessageW(StatusBar1, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(shown.c_str()));
}

void TFormDLL::SetProgress(int done, int total) {
  if (total <= 0) {
    ShowWindow(RunProgress, SW_HIDE);
  } else {
    SendMessageW(RunProgress, PBM_SETRANGE32, 0, total);
    SendMessageW(RunProgress, PBM_SETPOS, static_cast<WPARAM>(done), 0);
    ShowWindow(RunProgress, SW_SHOWNA);
  }
  LayoutStatusBar();
}

void TFormDLL::EnableButton(TRunButton button, bool enabled) { EnableWindow(Button(button), enabled ? TRUE : FALSE); }

bool TFormDLL::ButtonEnabled(TRunButton button) const { return IsWindowEnabled(Button(button)) != FALSE; }

void TFormDLL::SetButtonCaption(TRunButton button, const std::string& caption) {
  SetWindowTextW(Button(button), Widen(caption).c_str());
}

bool TFormDLL::ButtonHasFocus(TRunButton button) const { return GetFocus() == Button(button); }

// A window that is not the active one keeps the control as the one its activation gives the
// focus to; SetFocus would otherwise activate it.
void TFormDLL::FocusButton(TRunButton button) { GiveFocus(Button(button)); }

void TFormDLL::FocusPages() { GiveFocus(PageControl1); }

void TFormDLL::GiveFocus(HWND control) {
  lastFocus_ = control;
  if (GetActiveWindow() == window_) SetFocus(control);
}

void TFormDLL::MemoClear() {
  SetWindowTextW(Memo1, L"");
  memoHasText_ = false;
}

void TFormDLL::MemoAdd(const std::string& line) {
  const std::wstring text = (memoHasText_ ? L"\r\n" : L"") + Widen(line);
  const int before = GetWindowTextLengthW(Memo1);
  SendMessageW(Memo1, EM_SETSEL, static_cast<WPARAM>(before), before);
  SendMessageW(Memo1, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  if (GetWindowTextLengthW(Memo1) < before + static_cast<int>(text.size())) {
    throw std::runtime_error("Memo1: no room for another line");
  }
  memoHasText_ = true;
}

bool TFormDLL::MemoHasFocus() const { return GetFocus() == Memo1; }

void TFormDLL::SetCategories(const std::vector<std::string>& names) {
  std::vector<std::wstring> rows;
  rows.reserve(names.size());
  for (const std::string& name : names) rows.push_back(Widen(name));
  Setting.SetItems(rows);
}

int TFormDLL::CategoryCount() const { return Setting.Count(); }

bool TFormDLL::CategoryChecked(int index) const { return Setting.Checked(index); }

void TFormDLL::SetCategoryChecked(int index, bool ticked) { Setting.SetChecked(index, ticked); }

void TFormDLL::SetCategoriesEditable(bool editable) { EnableWindow(Setting.Handle(), editable ? TRUE : FALSE); }

int TFormDLL::ActivePage() const {
  return SendMessageW(PageControl1, TCM_GETCURSEL, 0, 0) == kRunPage ? kRunPage : kSettingsPage;
}

void TFormDLL::ShowPage(int page) {
  SendMessageW(PageControl1, TCM_SETCURSEL, static_cast<WPARAM>(page), 0);
  ShowWindow(Memo1, page == kRunPage ? SW_SHOWNA : SW_HIDE);
  ShowWindow(Setting.Handle(), page == kRunPage ? SW_HIDE : SW_SHOWNA);
}

void TFormDLL::Repaint() { RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN); }

void TFormDLL::SavePlacement() { FormPlacement1.Save(window_); }

void TFormDLL::ShowAbout() {
  if (!about_) about_ = std::make_unique<TAboutForm>(window_, openDocument_);
  about_->Show();
}

bool TFormDLL::IsOpen() const { return open_; }

void TFormDLL::Close() { OnCloseRequest(); }

void TFormDLL::Quit() {
  if (quit_) {
    quit_();
  } else {
    EndMessageLoop(0);
  }
}

void TFormDLL::ShowLater(int milliseconds) { SetTimer(window_, kShowTimer, static_cast<UINT>(milliseconds), nullptr); }

void TFormDLL::CancelShowLater() { KillTimer(window_, kShowTimer); }

void TFormDLL::DrawAttention() {
  // Back as it was before it was minimised, without taking the keyboard from another program.
  if (IsIconic(window_)) ShowWindow(window_, SW_SHOWNOACTIVATE);
  if (GetForegroundWindow() == window_) return;
  FLASHWINFO flash{};
  flash.cbSize = sizeof flash;
  flash.hwnd = window_;
  flash.dwFlags = FLASHW_TRAY | FLASHW_TIMERNOFG;
  FlashWindowEx(&flash);
}

void TFormDLL::CloseLater(int milliseconds) {
  SetTimer(window_, kCloseTimer, static_cast<UINT>(milliseconds), nullptr);
}

void TFormDLL::ProcessMessages() {
  // No deadline to wait for: what is queued is served, and the pump returns once the queue is empty.
  ServeMessagesUntil([] { return false; }, TPumpClock::now());
}

void TFormDLL::WaitMessage() {
  // Asleep until a message arrives (one already seen by a peek counts too), then exactly one is
  // served, so the caller tests its flags again after every message: the first test, before any
  // message, says "not yet", every later one "done".
  bool served = false;
  ServeMessagesUntil([&served] { return std::exchange(served, true); });
}

void TFormDLL::Wait(double seconds) { WaitSeconds(seconds); }

}  // namespace sorvik::win32
