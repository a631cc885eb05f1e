// The main window's logic, written once for every platform's window: run fields, buttons, first
// activation, closing, the exception hook, and what the run sees of its window.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "books/run_ports/run_control.h"
#include "books/run_ports/run_form.h"
#include "books/run_ports/run_host.h"
#include "books/run_ports/run_report.h"
#include "harvest/page_fetcher.h"
#include "shell/form_storage.h"
#include "shell/main_window_view.h"
#include "shell/pending_display.h"
#include "support/log/log_file.h"

namespace sorvik {

// The window (a TMainWindowView) owns one of these and, beside it, the page fetcher that serves
// the run's pages; it forwards every event to the logic, each through Guarded so that an
// exception ends in AppException. The logic plays the run's other roles: its control, its
// report and its host.
class TMainWindowLogic : public TRunControl, public TRunReport, public TRunHost {
 public:
  // How long a window kept open after its run (KeepWindowOpen) stays before it closes itself:
  // time to read the memo, yet a start nobody watches (a scheduled one) still ends and lets the
  // next start run.
  static constexpr int kKeptOpenMs = 60 * 1000;
  // Memo, activity line and progress are shown at most this often during a run: a person reads
  // no faster, and every showing repaints and lays out part of the window.
  static constexpr int kShowEveryMs = 250;

  // The window's six roles, each on its own (one TMainWindowView may hand over all of them).
  // `settingsMode` comes from the first command-line argument ("/c" in any letter case).
  // `fetcher` (HttpCli1 and Timer1) is aborted by Stop, Skip and closing and gets the proxy at
  // the first activation; it is only kept here, not used, until then, so the window may make it
  // after the logic.
  TMainWindowLogic(TRunDisplay& display, TRunButtons& buttons, TCategoryList& categories, TWindowPages& pages,
                   TWindowLifetime& lifetime, TMessageWaits& waits, TPageFetcher& fetcher, bool settingsMode);
  TMainWindowLogic(const TMainWindowLogic&) = delete;
  TMainWindowLogic& operator=(const TMainWindowLogic&) = delete;

  // The non-visual components, under their designed names.
  TLogFile LogFile1;
  TFormStorage FormStorage1;

  // The run fields.
  bool FActivated = false;
  bool FStopRequested = false;
  bool FSkipRequested = false;
  bool FPaused = false;
  std::string FDataDir;

  // Events the window forwards. FormCreate once its controls exist; FormActivate at every
  // activation (the first runs the first steps; a later one in settings mode reads ticks that
  // could not be read before); CloseRequested whenever the window is to close; FormDestroy as the
  // window goes away.
  void FormCreate();
  void FormActivate();
  void CloseRequested();
  // The desktop session ends and the system ends the process as soon as this returns (Windows'
  // WM_ENDSESSION): the closing steps run now, and the log's end line is written now, even when a
  // run is still below this call and never gets to unwind.
  void SessionEnding();
  void FormDestroy();
  void ButtonPlayClick();
  void ButtonPauseClick();
  void ButtonSkipClick();
  void ButtonStopClick();
  void SpeedButtonURLClick();
  void SpeedButtonAboutClick();
  void EscapePressed();
  // Shows the memo lines, activity text and progress held back since the last showing (the
  // window calls it back after ShowLater).
  void ShowPending();

  // Every exception that escapes an event handler ends here: status bar and log, never a dialog.
  void AppException(const std::string& message);
  template <typename F>
  void Guarded(F&& handler);

  void LoadCategorySelection();
  void SaveCategorySelection();

  bool SettingsMode() const { return settingsMode_; }
  bool RunInProgress() const { return running_; }
  // Whether the window stays up after its run only to be read, until it closes itself.
  bool WaitingToClose() const { return waitingToClose_; }
  const std::string& Activity() const { return activity_; }
  const std::string& StatusTextBytes() const { return status_; }
  // The folder the host's files are found from (by default the executable's own).
  void SetExecutableDir(std::string folder);
  // What harvest mode runs (by default ExecuteRun).
  void SetRun(std::function<void(TRunForm)> run) { run_ = std::move(run); }
  // What lets go of the process's single-instance guard and run lock (by default nothing): called
  // before a window kept open after its run starts its wait, so that the next start, or a
  // scheduler waiting for this one, is not held up by a window that only waits to be read.
  void SetHoldsRelease(std::function<void()> release) { releaseHolds_ = std::move(release); }
  // Whether the host's settings file was missing or unreadable at the first activation of harvest mode.
  bool HostSettingsMissing() const { return hostMissing_; }

  // TRunControl
  bool StopRequested() const override { return FStopRequested; }
  bool SkipRequested() const override { return FSkipRequested; }
  void ClearRunRequests() override;
  bool CategoryChecked(int index) const override;
  void ProcessMessages() override;
  void Wait(double seconds) override;

  // TRunReport
  void MemoClear() override;
  void MemoAdd(const std::string& line) override;
  void SetActivity(const std::string& text) override;
  void SetStatusText(const std::string& text) override;
  void SetProgress(int done, int total) override;
  void WriteLog(const std::string& text, bool error) override;
  void DisableRunButtons() override;
  void KeepWindowOpen() override;

  // TRunHost
  std::string ReadHostSetting(const std::string& key) override;
  std::string DataDir() const override { return FDataDir; }
  std::string ExecutableDir() const override;

 private:
  void FormClose();
  // Runs `store`, a write of the plug-in ini, unless that ini is not to be written (unread, or it
  // has refused a write already).
  void StorePluginIni(const std::function<void()>& store);
  // Enables or disables a run button; one that has the focus hands it on first, or the keyboard
  // would be left with no control at all.
  void SetButton(TRunButton button, bool enabled);
  void HandFocusOnFrom(TRunButton leaving);
  // The ticks stored in a plug-in ini that could not be read, read again; the list is the user's
  // to change only once they are.
  void ReadUnreadTicksAgain();
  void LockTicksUnread();
  // A window kept for reading says when it closes by itself and offers to close it now.
  void ShowKeptForReading();
  // The host's settings are missing or cannot be read: `problem` is said, nothing else happens.
  void ReportHostSettingsProblem(const std::string& problem);
  void RunClosingSteps();
  void CloseAfterRun();
  void QuitWhenIdle();
  void ShowSoon();
  // Before the window closes or stays up for reading: it shows what the run last said.
  void ShowPendingNow();

  // The window, one role at a time: each step names the part of the window it works on.
  TRunDisplay& display_;
  TRunButtons& buttons_;
  TCategoryList& categories_;
  TWindowPages& pages_;
  TWindowLifetime& lifetime_;
  TMessageWaits& waits_;
  TPageFetcher& fetcher_;
  bool settingsMode_;
  bool running_ = false;
  bool pausing_ = false;
  bool closing_ = false;
  bool closedBeforeActivation_ = false;
  bool placementSaved_ = false;
  bool keepOpen_ = false;
  bool waitingToClose_ = false;
  bool hostMissing_ = false;
  // What the run gave as its reason to stay open (the status text at KeepWindowOpen), and how
  // many memo lines there were then: shown again as the last word when more came after it.
  std::string keptReason_;
  // The reason's lines: the memo lines added since the status text was last set, as a run shows
  // a reason (status first, then its lines).
  std::vector<std::string> memoSinceStatus_;
  std::vector<std::string> keptLines_;
  int memoLines_ = 0;
  int memoLinesAtKeep_ = 0;
  std::string activity_;
  std::string status_;
  std::string executableDir_;
  // Why the plug-in ini or the host settings could not be read although they are there: a run
  // then harvests nothing, and with the plug-in ini unread (or once it refused a write) nothing
  // is stored in it.
  std::string settingsProblem_;
  bool pluginIniUnread_ = false;
  std::function<void(TRunForm)> run_;
  std::function<void()> releaseHolds_;
  TPendingDisplay pending_;
  bool showArmed_ = false;
};

template <typename F>
void TMainWindowLogic::Guarded(F&& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    AppException(e.what());
  } catch (...) {
    AppException("Unknown error");
  }
}

}  // namespace sorvik
