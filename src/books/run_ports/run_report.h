// Where a run reports itself: the memo, the activity line, the status bar, the progress, the log and the run buttons.
#pragma once

#include <string>

namespace sorvik {

// The window implements this. Every text is code page 932 bytes; all calls happen on the GUI thread.
class TRunReport {
 public:
  virtual ~TRunReport() = default;

  // The run memo (Memo1). MemoAdd may throw when the memo can take no more text.
  virtual void MemoClear() = 0;
  virtual void MemoAdd(const std::string& line) = 0;

  // The activity line (Panel1's caption) and the status bar.
  virtual void SetActivity(const std::string& text) = 0;
  virtual void SetStatusText(const std::string& text) = 0;

  // Ticked categories done so far out of all ticked ones in this run; total 0 hides the display.
  virtual void SetProgress(int done, int total) = 0;

  // One line to the log (LogFile1.WriteLog).
  virtual void WriteLog(const std::string& text, bool error) = 0;

  // Disables ButtonPlay, ButtonStop, ButtonSkip and ButtonPause, in this order.
  virtual void DisableRunButtons() = 0;

  // The run ended on something the user must read (it is in the memo, and it is the status text
  // at this call): the window turns to the memo's page and, instead of closing itself as soon as
  // the run returns, stays up for a while with that reason as its last word.
  virtual void KeepWindowOpen() = 0;
};

}  // namespace sorvik
