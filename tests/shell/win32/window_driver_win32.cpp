// The window tests' driver for the Win32 window: controls found by their ids, pressed by messages.
#include <gtest/gtest.h>

#include "support/platform/win32/windows_api.h"
// After windows.h, which they build on.
#include <commctrl.h>

#include "main_window_search.h"
#include "placement_registry.h"
#include "shell/win32/about_form.h"
#include "shell/win32/control_ids.h"
#include "shell/win32/controls.h"
#include "shell/win32/main_window.h"
#include "window_driver.h"

namespace sorvik::test {
namespace {

using namespace sorvik::win32;

// RunProgress leaves the switch for the last return, so every path yields an id; a value that
// matches no case would come out as kRunProgress too.
int Id(TControl control) {
  switch (control) {
    case TControl::Panel1:
      return kPanel1;
    case TControl::SpeedButtonURL:
      return kSpeedButtonURL;
    case TControl::SpeedButtonAbout:
      return kSpeedButtonAbout;
    case TControl::PageControl1:
      return kPageControl1;
    case TControl::Memo1:
      return kMemo1;
    case TControl::Setting:
      return kSetting;
    case TControl::ButtonPlay:
      return kButtonPlay;
    case TControl::ButtonSkip:
      return kButtonSkip;
    case TControl::ButtonStop:
      return kButtonStop;
    case TControl::ButtonPause:
      return kButtonPause;
    case TControl::StatusBar1:
      return kStatusBar1;
    case TControl::RunProgress:
      break;
  }
  return kRunProgress;
}

int Id(TAboutControl control) {
  switch (control) {
    case TAboutControl::LabelTitle:
      return kLabelTitle;
    case TAboutControl::LabelVersion:
      return kLabelVersion;
    case TAboutControl::Label3:
      return kLabel3;
    case TAboutControl::Label4:
      return kLabel4;
    case TAboutControl::BtnCancel:
      break;
  }
  return kBtnCancel;
}

std::string Utf8(const std::wstring& text) {
  // WideCharToMultiByte fails on a length of 0, so empty text is answered before it is asked.
  if (text.empty()) return {};
  // Without a buffer the call only counts the bytes needed. The length is passed explicitly, so no
  // terminator is counted: "設定" is 2 wide characters and gives 6 bytes.
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::string WindowText(HWND w) {
  // The length leaves out the terminator that GetWindowTextW writes, hence the one extra place;
  // the resize to the copied count drops it again. "再開" has length 2, is read into 3 places and
  // ends as 2.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(w)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(w, text.data(), static_cast<int>(text.size()))));
  return Utf8(text);
}

// In screen coordinates for a top-level window, in its parent's client coordinates for a control.
TDesignRect Where(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  // For an owned top-level window GetParent returns the owner, so the WS_CHILD style decides
  // whether the rectangle is converted.
  if (HWND parent = GetParent(w); parent && (GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD)) {
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
  }
  return {static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right - r.left),
          static_cast<int>(r.bottom - r.top)};
}

// A missing control is recorded as a test failure but does not end the test; the null handle still
// goes back to the caller.
HWND Descendant(HWND window, int id) {
  HWND found = FindControl(window, id);
  EXPECT_NE(found, nullptr) << "control " << id;
  return found;
}

// Empties the thread's queue and returns without waiting for more. WM_QUIT has no special case:
// PeekMessageW hands it over like any other message and the loop goes on.
void Serve() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

class Win32WindowDriver : public TWindowDriver {
 public:
  // The quit count starts again with each window, while the opened addresses add up over all
  // windows of this driver. If a form is still held, the new one is built before the old one is
  // destroyed.
  void Make(bool settingsMode, const std::string& exeDir) override {
    form_ = std::make_unique<TFormDLL>(settingsMode);
    quits_ = 0;
    form_->SetQuitHandler([this] { ++quits_; });
    form_->SetExecutableDir(exeDir);
    form_->SetDocumentOpener([this](const std::string& address) { opened_.push_back(address); });
  }
  void RestoreAndShow() override {
    form_->RestoreFormState();
    form_->Show();
  }
  void ShowOnly() override { form_->Show(); }
  // A second call finds no form and only serves the queue, so a test may destroy the window itself
  // before TearDown does. Messages left over from the teardown are handled here and not during the
  // next window's life.
  void Destroy() override {
    form_.reset();
    Serve();
  }

  TMainWindowLogic& Logic() override { return form_->Logic(); }
  TPageFetcher& Fetcher() override { return form_->Fetcher; }
  int Quits() const override { return quits_; }
  std::vector<std::string> OpenedDocuments() const override { return opened_; }

  // The condition is tested after each emptying of the queue and before the deadline, so even a
  // limit of zero tests it once. A condition that stays false simply runs the message loop for the
  // whole limit.
  bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) override {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      Serve();
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      // Wakes for a message or after 10 ms, so a condition that changes without any message is
      // still noticed. MWMO_INPUTAVAILABLE makes input already waiting in the queue count as well.
      MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
  }

  // Sent, not posted: the button's handler has run when this returns. A click on Pause therefore
  // comes back only once the pause is over, and a test has to queue beforehand what is to happen
  // during it.
  void Click(TControl control) override { SendMessageW(Control(control), BM_CLICK, 0, 0); }
  bool Enabled(TControl control) const override { return IsWindowEnabled(Control(control)) != FALSE; }
  void SetEnabled(TControl control, bool enabled) override { EnableWindow(Control(control), enabled ? TRUE : FALSE); }
  // Looks at the control and each parent below the main window, because a control on a hidden page
  // keeps its own WS_VISIBLE. The main window's own state is left out; WindowShown() tells that.
  bool Shown(TControl control) const override {
    for (HWND w = Control(control); w && w != form_->Handle(); w = GetParent(w)) {
      if (!(GetWindowLongPtrW(w, GWL_STYLE) & WS_VISIBLE)) return false;
    }
    return true;
  }
  TDesignRect Place(TControl control) const override { return Where(Control(control)); }
  std::string Text(TControl control) const override { return WindowText(Control(control)); }
  TDesignRect ActivityArea() const override {
    const RECT r = PanelTextArea(Control(TControl::Panel1));
    return {static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right - r.left),
            static_cast<int>(r.bottom - r.top)};
  }
  std::string StatusBarText() const override {
    HWND bar = Control(TControl::StatusBar1);
    // Both status bar messages return the length in the low word and the drawing style in the high
    // word, so LOWORD is needed before the length is used.
    std::wstring text(LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, 0, 0)) + 1u, L'\0');
    text.resize(LOWORD(SendMessageW(bar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()))));
    return Utf8(text);
  }
  void PressEscapeIn(TControl control) override {
    SetFocus(Control(control));
    // Goes straight to the control's window procedure, past the message queue, so nothing a
    // message loop does with keys before dispatching takes part.
    SendMessageW(Control(control), WM_KEYDOWN, VK_ESCAPE, 0);
  }
  void PressSpaceIn(TControl control) override {
    HWND w = Control(control);
    SetFocus(w);
    SendMessageW(w, WM_KEYDOWN, VK_SPACE, 0);
    // A button clicks when Space is released, so the handler runs inside this second call and may
    // already have moved the focus when it returns.
    SendMessageW(w, WM_KEYUP, VK_SPACE, 0xC0000001);
  }
  // GetFocus knows only this thread's windows and gives null when none of them has the focus; then
  // no control is looked up. Focus on a window outside kAllControls also yields nullopt.
  std::optional<TControl> FocusedControl() const override {
    HWND focus = GetFocus();
    for (TControl control : kAllControls)
      if (focus && Control(control) == focus) return control;
    return std::nullopt;
  }
  void ClickRunPageTab() override {
    HWND tabs = Control(TControl::PageControl1);
    RECT tab;
    // The tab's rectangle is in the tab control's client coordinates, as the mouse messages
    // expect. A tab spanning 2 to 62 across and 2 to 22 down is pressed at 32,12. Real mouse
    // messages are used because TCM_SETCURSEL would change the tab without sending TCN_SELCHANGE.
    SendMessageW(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab));
    const LPARAM at = MAKELPARAM((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
    SendMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(tabs, WM_LBUTTONUP, 0, at);
  }
  int ActivePage() const override {
    return static_cast<int>(SendMessageW(Control(TControl::PageControl1), TCM_GETCURSEL, 0, 0));
  }
  std::string Caption() const override { return WindowText(form_->Handle()); }
  int CategoryCount() const override {
    return static_cast<int>(SendMessageW(Control(TControl::Setting), LB_GETCOUNT, 0, 0));
  }
  // The index must lie between 0 and CategoryCount() - 1, as the returned lengths are used
  // unchecked.
  std::string CategoryText(int index) const override {
    HWND list = Control(TControl::Setting);
    std::wstring text(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0)) + 1,
                      L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()))));
    return Utf8(text);
  }
  // The tick is kept as the list item's data: 1 is ticked, anything else is not.
  bool Ticked(int index) const override {
    return SendMessageW(Control(TControl::Setting), LB_GETITEMDATA, static_cast<WPARAM>(index), 0) == 1;
  }
  // Writes the item data directly, with no click or key press, so the list's parent gets no
  // notification of the change.
  void SetTicked(int index, bool ticked) override {
    SendMessageW(Control(TControl::Setting), LB_SETITEMDATA, static_cast<WPARAM>(index), ticked ? 1 : 0);
  }
  int ProgressValue() const override {
    return static_cast<int>(SendMessageW(Control(TControl::RunProgress), PBM_GETPOS, 0, 0));
  }
  int ProgressMaximum() const override {
    // FALSE asks PBM_GETRANGE for the upper limit; TRUE would return the lower one.
    return static_cast<int>(SendMessageW(Control(TControl::RunProgress), PBM_GETRANGE, FALSE, 0));
  }

  bool WindowShown() const override { return IsWindowVisible(form_->Handle()) != FALSE; }
  // The close is handled before this returns, so Quits() read right afterwards shows whether it
  // quit at once or was put off.
  void RequestClose() override { SendMessageW(form_->Handle(), WM_CLOSE, 0, 0); }
  void Reactivate() override { SendMessageW(form_->Handle(), WM_ACTIVATE, WA_ACTIVE, 0); }
  void Minimize() override { ShowWindow(form_->Handle(), SW_MINIMIZE); }
  bool Minimized() const override { return IsIconic(form_->Handle()) != FALSE; }
  TDesignRect Outer() const override { return Where(form_->Handle()); }
  bool Framed() const override { return true; }
  void SetOuter(const TDesignRect& outer) override {
    SetWindowPos(form_->Handle(), nullptr, outer.X, outer.Y, outer.Width, outer.Height, SWP_NOZORDER);
  }
  TDesignRect ClientArea() const override {
    RECT client;
    GetClientRect(form_->Handle(), &client);
    return {0, 0, static_cast<int>(client.right), static_cast<int>(client.bottom)};
  }
  // The qualification picks the free function; unqualified, the name would find this method and
  // call itself without end.
  void ForgetPlacement() override { test::ForgetPlacement(); }

  const void* About() const override { return form_->AboutForm(); }
  bool AboutShown() const override { return form_->AboutForm() && IsWindowVisible(form_->AboutForm()->Handle()); }
  // The About box must have been made already, as its handle is taken without a test for null.
  void ClickAbout(TAboutControl control, TMouseButton button) override {
    HWND w = Descendant(form_->AboutForm()->Handle(), Id(control));
    if (control == TAboutControl::BtnCancel && button == TMouseButton::Left) {
      SendMessageW(w, BM_CLICK, 0, 0);
      return;
    }
    const UINT down = button == TMouseButton::Left    ? WM_LBUTTONDOWN
                      : button == TMouseButton::Right ? WM_RBUTTONDOWN
                                                      : WM_MBUTTONDOWN;
    const WPARAM held = button == TMouseButton::Left    ? MK_LBUTTON
                        : button == TMouseButton::Right ? MK_RBUTTON
                                                        : MK_MBUTTON;
    SendMessageW(w, down, held, MAKELPARAM(2, 2));
    // Each up message is numbered one above its down message, as WM_RBUTTONDOWN 0x0204 and
    // WM_RBUTTONUP 0x0205. No button is held any more, hence the 0.
    SendMessageW(w, down + 1, 0, MAKELPARAM(2, 2));  // the matching button-up
  }
  std::string AboutText(TAboutControl control) const override {
    return WindowText(Descendant(form_->AboutForm()->Handle(), Id(control)));
  }

 private:
  // Looked up afresh on every call, so no handle outlives the form it came from when Make builds
  // another.
  HWND Control(TControl control) const { return Descendant(form_->Handle(), Id(control)); }

  // Null before Make and after Destroy, when the methods that reach into the window must not be
  // called. Quits() and OpenedDocuments() still answer then.
  std::unique_ptr<TFormDLL> form_;
  int quits_ = 0;
  std::vector<std::string> opened_;
};

}  // namespace

std::unique_ptr<TWindowDriver> NewWindowDriver() { return std::make_unique<Win32WindowDriver>(); }

}  // namespace sorvik::test
