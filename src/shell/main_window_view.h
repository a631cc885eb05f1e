// What the main window's logic asks of a window: the controls to show and the messages to handle.
#pragma once

#include <string>
#include <vector>

namespace sorvik {

// The four run buttons, in their tab order.
enum class TRunButton { Play, Skip, Stop, Pause };

// Of a window's four button controls, the one that stands for `button`.
template <typename Control>
Control RunButtonControl(TRunButton button, Control play, Control skip, Control stop, Control pause) {
  switch (button) {
    case TRunButton::Play:
      return play;
    case TRunButton::Skip:
      return skip;
    case TRunButton::Stop:
      return stop;
    case TRunButton::Pause:
      break;
  }
  return pause;
}

// The pages of PageControl1: TabSheet1 ("動作状況", the memo) and TabSheet2 ("設定", the check list).
inline constexpr int kRunPage = 0;
inline constexpr int kSettingsPage = 1;

// The main window's controls and lifetime as the logic sees them, one role each. Every text is
// code page 932 bytes. All calls happen on the GUI thread; any call that handles messages may run
// other handlers of the logic nested inside it.

// What a run shows: the window caption, the activity line (Panel1), the status bar's one text,
// the progress display at its right end (total 0 hides it), and the memo (Memo1). MemoAdd may
// throw when the memo can take no more text.
class TRunDisplay {
 public:
  virtual ~TRunDisplay() = default;
  virtual void SetCaption(const std::string& text) = 0;
  virtual void SetActivity(const std::string& text) = 0;
  virtual void SetStatusText(const std::string& text) = 0;
  virtual void SetProgress(int done, int total) = 0;
  virtual void MemoClear() = 0;
  virtual void MemoAdd(const std::string& line) = 0;
  virtual bool MemoHasFocus() const = 0;
};

// The four run buttons, their captions and the keyboard focus among them.
class TRunButtons {
 public:
  virtual ~TRunButtons() = default;
  virtual void EnableButton(TRunButton button, bool enabled) = 0;
  virtual bool ButtonEnabled(TRunButton button) const = 0;
  virtual void SetButtonCaption(TRunButton button, const std::string& caption) = 0;
  // Whether `button` has the keyboard focus; giving it the focus, even while the window is not
  // the active one (it then has it once the window is activated).
  virtual bool ButtonHasFocus(TRunButton button) const = 0;
  virtual void FocusButton(TRunButton button) = 0;
};

// The check list (Setting): replaced by `names`, every item ticked; then read and ticked by index.
// A list the user may not change is shown greyed and takes neither clicks nor keys.
class TCategoryList {
 public:
  virtual ~TCategoryList() = default;
  virtual void SetCategories(const std::vector<std::string>& names) = 0;
  virtual int CategoryCount() const = 0;
  virtual bool CategoryChecked(int index) const = 0;
  virtual void SetCategoryChecked(int index, bool ticked) = 0;
  virtual void SetCategoriesEditable(bool editable) = 0;
};

// The window's pages (kRunPage or kSettingsPage), its drawing and its About box.
class TWindowPages {
 public:
  virtual ~TWindowPages() = default;
  virtual int ActivePage() const = 0;
  virtual void ShowPage(int page) = 0;
  // Gives the keyboard focus to the page control's tabs, where Space and Enter change nothing and
  // Esc still reaches the run buttons.
  virtual void FocusPages() = 0;
  // Draws the window now, without waiting for the message loop.
  virtual void Repaint() = 0;
  virtual void ShowAbout() = 0;
};

// The window's life: its placement, whether it is still on screen, closing and the end.
class TWindowLifetime {
 public:
  virtual ~TWindowLifetime() = default;
  // The placement store's save (position, size, state). Throws what the store throws.
  virtual void SavePlacement() = 0;
  // Whether the window is still on screen; a close request, which comes back to the logic's
  // CloseRequested; ending the application's message loop, which ends every nested wait too.
  virtual bool IsOpen() const = 0;
  virtual void Close() = 0;
  virtual void Quit() = 0;
  // Close, `milliseconds` from now, from the message loop; nothing when the window has been
  // closed by then.
  virtual void CloseLater(int milliseconds) = 0;
  // A window the user has minimised is put back on screen without taking the focus from another
  // program, and its taskbar button asks to be looked at; one on screen is left where it is.
  virtual void DrawAttention() = 0;
  // Calls the logic's ShowPending, through the window's exception hook, `milliseconds` from now
  // from the message loop; CancelShowLater forgets such a call not made yet.
  virtual void ShowLater(int milliseconds) = 0;
  virtual void CancelShowLater() = 0;
};

// The waits that serve the window's messages.
class TMessageWaits {
 public:
  virtual ~TMessageWaits() = default;
  // Handles the pending messages and returns. WaitMessage first sleeps until one arrives.
  virtual void ProcessMessages() = 0;
  virtual void WaitMessage() = 0;
  // Returns no sooner than `seconds` later, handling messages meanwhile.
  virtual void Wait(double seconds) = 0;
};

// One such view per platform (Qt widgets, Win32 controls); it builds its controls, forwards
// clicks, keys, activation and close requests to TMainWindowLogic, and shows what it is told:
// every role above. The logic takes the roles one by one, so they need not all be one object.
class TMainWindowView : public TRunDisplay,
                        public TRunButtons,
                        public TCategoryList,
                        public TWindowPages,
                        public TWindowLifetime,
                        public TMessageWaits {};

}  // namespace sorvik
