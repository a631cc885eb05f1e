// What the window tests do to a main window, whatever its toolkit: press a control, read a control.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harvest/page_fetcher.h"
#include "shell/main_window_logic.h"
#include "shell/window_design.h"

namespace sorvik::test {

// The main window's controls, under their designed names.
enum class TControl {
  Panel1,
  SpeedButtonURL,
  SpeedButtonAbout,
  PageControl1,
  Memo1,
  Setting,
  ButtonPlay,
  ButtonSkip,
  ButtonStop,
  ButtonPause,
  StatusBar1,
  RunProgress,
};

// Every one of them, in that order.
inline constexpr TControl kAllControls[] = {
    TControl::Panel1,     TControl::SpeedButtonURL, TControl::SpeedButtonAbout, TControl::PageControl1,
    TControl::Memo1,      TControl::Setting,        TControl::ButtonPlay,       TControl::ButtonSkip,
    TControl::ButtonStop, TControl::ButtonPause,    TControl::StatusBar1,       TControl::RunProgress};

// The About box's.
enum class TAboutControl { LabelTitle, LabelVersion, Label3, Label4, BtnCancel };

enum class TMouseButton { Left, Right, Middle };

// One window at a time, made and pressed as a user (or the program entry) would. Texts come and
// go as UTF-8; rectangles as the design gives them.
class TWindowDriver {
 public:
  virtual ~TWindowDriver() = default;

  // Makes the window, hidden, with the host's files found from `exeDir` (ending in a separator).
  // Its quit requests are counted instead of ending anything, and the documents it would open
  // are recorded instead of opened.
  virtual void Make(bool settingsMode, const std::string& exeDir) = 0;
  // What the program entry does next: restores the form state and shows the window.
  virtual void RestoreAndShow() = 0;
  // Shows it without restoring anything first.
  virtual void ShowOnly() = 0;
  // Destroys the window, as the end of the program does, and handles what that leaves queued.
  virtual void Destroy() = 0;

  virtual TMainWindowLogic& Logic() = 0;
  virtual TPageFetcher& Fetcher() = 0;
  virtual int Quits() const = 0;
  virtual std::vector<std::string> OpenedDocuments() const = 0;

  // Serves the thread's messages until `done` holds or `limit` has passed.
  virtual bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) = 0;

  virtual void Click(TControl control) = 0;
  virtual bool Enabled(TControl control) const = 0;
  virtual void SetEnabled(TControl control, bool enabled) = 0;
  // Whether the control would be seen while the window is: shown itself, and on the page shown.
  virtual bool Shown(TControl control) const = 0;
  // Where the control lies in its parent's client area.
  virtual TDesignRect Place(TControl control) const = 0;
  virtual std::string Text(TControl control) const = 0;
  // Where Panel1 lets its activity text go, in Panel1's client area.
  virtual TDesignRect ActivityArea() const = 0;
  // The status bar's text as it is shown.
  virtual std::string StatusBarText() const = 0;
  // Gives `control` the focus and presses Esc there.
  virtual void PressEscapeIn(TControl control) = 0;
  // Gives `control` the focus and presses and lets go of the space bar there, as a user presses a
  // button from the keyboard.
  virtual void PressSpaceIn(TControl control) = 0;
  // The control with the keyboard focus; nullopt when none of the window's controls has it.
  virtual std::optional<TControl> FocusedControl() const = 0;
  // Chooses the memo's page as a user does: a click on its tab.
  virtual void ClickRunPageTab() = 0;
  virtual int ActivePage() const = 0;
  virtual std::string Caption() const = 0;
  virtual int CategoryCount() const = 0;
  virtual std::string CategoryText(int index) const = 0;
  virtual bool Ticked(int index) const = 0;
  virtual void SetTicked(int index, bool ticked) = 0;
  virtual int ProgressValue() const = 0;
  virtual int ProgressMaximum() const = 0;

  virtual bool WindowShown() const = 0;
  // The desktop's close: the close button, a termination signal.
  virtual void RequestClose() = 0;
  // The user comes back to the window.
  virtual void Reactivate() = 0;
  // The desktop's minimise button, and whether the window is minimised.
  virtual void Minimize() = 0;
  virtual bool Minimized() const = 0;
  // The window's outer rectangle, frame included, on the screen; whether it has a frame yet.
  virtual TDesignRect Outer() const = 0;
  virtual bool Framed() const = 0;
  virtual void SetOuter(const TDesignRect& outer) = 0;
  virtual TDesignRect ClientArea() const = 0;
  // Removes the stored placement, so the window opens at its designed place.
  virtual void ForgetPlacement() = 0;

  // The About box: whether SpeedButtonAbout has made it, which one it is, and its controls.
  virtual const void* About() const = 0;
  virtual bool AboutShown() const = 0;
  virtual void ClickAbout(TAboutControl control, TMouseButton button = TMouseButton::Left) = 0;
  virtual std::string AboutText(TAboutControl control) const = 0;
};

// This platform's driver, with no window yet.
std::unique_ptr<TWindowDriver> NewWindowDriver();

}  // namespace sorvik::test
