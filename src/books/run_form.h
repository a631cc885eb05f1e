// What a harvest run needs of its window: requests, page fetches, waits and the status surfaces.
#pragma once

#include <string>

#include "books/page_failure.h"

namespace sorvik {

// The main window implements this; the run and book code see nothing else of it, and tests use
// a small fake. Every text is code page 932 bytes. All calls happen on the GUI thread.
class TRunForm {
 public:
  virtual ~TRunForm() = default;

  // The Stop and Skip requests (FStopRequested, FSkipRequested); cleared only when a run starts.
  virtual bool StopRequested() const = 0;
  virtual bool SkipRequested() const = 0;
  virtual void ClearRunRequests() = 0;

  // Fetches URL into the file FileName (a full path); the byte count stored, 0 on any failure
  // it handles itself. Throws when the file cannot be created.
  virtual int DownloadFile(const std::string& url, const std::string& fileName) = 0;
  // Why the last DownloadFile brought no page (see TPageFailure).
  virtual TPageFailure LastFetchFailure() const = 0;

  // Lets the window handle its pending messages (button presses, timers, network events).
  virtual void ProcessMessages() = 0;
  // Waits at least `seconds` while the window keeps handling its messages.
  virtual void Wait(double seconds) = 0;

  // The run memo (Memo1). MemoAdd may throw when the memo can take no more text.
  virtual void MemoClear() = 0;
  virtual void MemoAdd(const std::string& line) = 0;

  // The activity line (Panel1's caption) and the status bar.
  virtual void SetActivity(const std::string& text) = 0;
  virtual void SetStatusText(const std::string& text) = 0;

  // Whether item `index` of the category check list is ticked, read at the moment of asking.
  virtual bool CategoryChecked(int index) const = 0;

  // One line to the log (LogFile1.WriteLog).
  virtual void WriteLog(const std::string& text, bool error) = 0;

  // Section "TSetup" of the host settings file, read anew at every call; empty when missing.
  virtual std::string ReadHostSetting(const std::string& key) = 0;

  // The host's data folder (FDataDir), without a trailing separator.
  virtual std::string DataDir() const = 0;

  // The folder of the plug-in's executable, ending with "/"; the host's files are at "..".
  virtual std::string ExecutableDir() const = 0;

  // Disables ButtonPlay, ButtonStop, ButtonSkip and ButtonPause, in this order.
  virtual void DisableRunButtons() = 0;

  // Ticked categories done so far out of all ticked ones in this run; total 0 hides the display.
  virtual void SetProgress(int done, int total) = 0;
};

}  // namespace sorvik
