// The plug-in's one main window on Windows: the controls of the design over the shared window logic.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "harvest/page_fetcher.h"
#include "shell/main_window_logic.h"
#include "shell/main_window_view.h"
#include "shell/win32/check_list.h"
#include "shell/win32/controls.h"
#include "shell/win32/form_placement.h"
#include "support/platform/win32/windows_api.h"

namespace sorvik::win32 {

class TAboutForm;

// Builds the controls (ids in control_ids.h, where tests find them), forwards clicks, Esc,
// activation and close requests to the logic, and shows what it is told. Every text it is given
// is code page 932 and reaches the controls through the Unicode calls.
//
// Closing hides the window; it is destroyed only once the message loop has ended, because a run
// that the close interrupts still unwinds through it.
class TFormDLL : private TMainWindowView {
  // First of the members: the stores below refer into it.
  TMainWindowLogic logic_;

 public:
  // `settingsMode` comes from the first command-line argument ("/c" in any letter case). The
  // window is made hidden at its designed place, 168/102, 368 x 237.
  explicit TFormDLL(bool settingsMode);
  ~TFormDLL() override;
  TFormDLL(const TFormDLL&) = delete;
  TFormDLL& operator=(const TFormDLL&) = delete;

  HWND Handle() const { return window_; }
  TMainWindowLogic& Logic() { return logic_; }

  // Beside the logic, not inside it: the run's pages come from here; it reads the logic's stop
  // request and shows its progress in the logic's status bar.
  TPageFetcher Fetcher;

  // The two form-state stores, restored before the window is first shown.
  TFormPlacement FormPlacement1{"TFormDLL"};
  TFormStorage& FormStorage1;
  void RestoreFormState();
  // Shows the window in its restored state; its first activation follows.
  void Show();

  // The folder the host's files are found from (by default the executable's own).
  void SetExecutableDir(std::string folder) { logic_.SetExecutableDir(std::move(folder)); }
  // What ends the application once no run or wait is left to unwind (by default EndMessageLoop).
  void SetQuitHandler(std::function<void()> quit) { quit_ = std::move(quit); }
  // What the About box's links open (by default OpenDocument).
  void SetDocumentOpener(std::function<void(const std::string&)> open) { openDocument_ = std::move(open); }

  // The About box, once SpeedButtonAbout has made it.
  TAboutForm* AboutForm() const { return about_.get(); }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
  void BuildComponents();
  void Layout();
  void LayoutStatusBar();
  void ShowStatusText();
  void OnCommand(int id);
  void OnCloseRequest();
  void EndSystemModalLoop();
  // Where the focus goes when the window has none of its own yet.
  HWND StartFocus() const;
  // The focus now when the window is the active one, and at its next activation in any case.
  void GiveFocus(HWND control);
  // Ctrl+Tab and Ctrl+Shift+Tab: the next or the previous page.
  void SwitchPage(bool back);
  HWND Button(TRunButton button) const;
  template <typename F>
  void Forward(F&& handler) {
    logic_.Guarded(std::forward<F>(handler));
  }

  // TMainWindowView
  void SetCaption(const std::string& text) override;
  void SetActivity(const std::string& text) override;
  void SetStatusText(const std::string& text) override;
  void SetProgress(int done, int total) override;
  void EnableButton(TRunButton button, bool enabled) override;
  bool ButtonEnabled(TRunButton button) const override;
  void SetButtonCaption(TRunButton button, const std::string& caption) override;
  bool ButtonHasFocus(TRunButton button) const override;
  void FocusButton(TRunButton button) override;
  void MemoClear() override;
  void MemoAdd(const std::string& line) override;
  bool MemoHasFocus() const override;
  void SetCategories(const std::vector<std::string>& names) override;
  int CategoryCount() const override;
  bool CategoryChecked(int index) const override;
  void SetCategoryChecked(int index, bool ticked) override;
  void SetCategoriesEditable(bool editable) override;
  int ActivePage() const override;
  void ShowPage(int page) override;
  void FocusPages() override;
  void Repaint() override;
  void SavePlacement() override;
  void ShowAbout() override;
  bool IsOpen() const override;
  void Close() override;
  void Quit() override;
  void CloseLater(int milliseconds) override;
  void DrawAttention() override;
  void ShowLater(int milliseconds) override;
  void CancelShowLater() override;
  void ProcessMessages() override;
  void WaitMessage() override;
  void Wait(double seconds) override;

  TFont font_;
  HWND window_ = nullptr;

  // The window's controls, under their designed names.
  HWND Panel1 = nullptr;  // its text is the activity line
  HWND SpeedButtonURL = nullptr;
  HWND SpeedButtonAbout = nullptr;
  HWND PageControl1 = nullptr;  // a tab control; its two pages are Memo1 and Setting
  HWND Memo1 = nullptr;
  TCheckList Setting;
  HWND Panel2 = nullptr;
  HWND ButtonPlay = nullptr;
  HWND ButtonSkip = nullptr;
  HWND ButtonStop = nullptr;
  HWND ButtonPause = nullptr;
  HWND StatusBar1 = nullptr;
  HWND RunProgress = nullptr;  // ticked categories done out of all ticked, during a run
  HWND Hints = nullptr;        // the tool tips ("hints") of the speed buttons
  HICON pictures_[6] = {};
  std::unique_ptr<TAboutForm> about_;

  bool open_ = false;  // shown and not yet closed
  bool shownOnce_ = false;
  bool memoHasText_ = false;
  HWND lastFocus_ = nullptr;
  std::wstring statusText_;  // whole; the status bar shows it cut to its width
  std::function<void()> quit_;
  std::function<void(const std::string&)> openDocument_;
};

}  // namespace sorvik::win32
