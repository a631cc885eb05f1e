// The plug-in's one main window: harvest mode runs one harvest, settings mode shows the ticks.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "books/run_form.h"
#include "harvest/page_fetcher.h"
#include "shell/form_placement.h"
#include "shell/form_storage.h"
#include "support/log_file.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QToolButton;

namespace sorvik {

class TAboutForm;

class TFormDLL : public QWidget, public TRunForm {
 public:
  // `settingsMode` comes from the first command-line argument ("/c" in any letter case).
  explicit TFormDLL(bool settingsMode, QWidget* parent = nullptr);
  ~TFormDLL() override;

  // The window's components, under their designed names.
  QLabel* Panel1;  // its text is the activity line
  QToolButton* SpeedButtonURL;
  QToolButton* SpeedButtonAbout;
  QTabWidget* PageControl1;
  QWidget* TabSheet1;
  QPlainTextEdit* Memo1;
  QWidget* TabSheet2;
  QListWidget* Setting;
  QWidget* Panel2;
  QPushButton* ButtonPlay;
  QPushButton* ButtonSkip;
  QPushButton* ButtonStop;
  QPushButton* ButtonPause;
  QStatusBar* StatusBar1;
  QLabel* StatusText;         // the status bar's one line of text
  QProgressBar* RunProgress;  // ticked categories done out of all ticked, during a run
  TPageFetcher Fetcher;       // owns HttpCli1 and Timer1
  THttpClient& HttpCli1;
  TTimer& Timer1;
  TLogFile LogFile1;
  TFormPlacement FormPlacement1;
  TFormStorage FormStorage1;

  // The run fields.
  bool FActivated = false;
  bool FStopRequested = false;
  bool FSkipRequested = false;
  bool FPaused = false;
  std::string FDataDir;

  // Event handlers.
  void FormActivate();
  void ButtonPlayClick();
  void ButtonPauseClick();
  void ButtonSkipClick();
  void ButtonStopClick();
  void SpeedButtonURLClick();
  void SpeedButtonAboutClick();
  void EscapePressed();
  // Every exception that escapes an event handler ends here: status bar and log, never a dialog.
  void AppException(const std::string& message);

  void LoadCategorySelection();
  void SaveCategorySelection();

  bool SettingsMode() const { return settingsMode_; }
  bool RunInProgress() const { return running_; }
  TAboutForm* AboutForm() const { return about_; }
  const std::string& Activity() const { return activity_; }
  const std::string& StatusTextBytes() const { return status_; }
  // The folder the host's files are found from (by default the executable's own).
  void SetExecutableDir(std::string folder) { executableDir_ = std::move(folder); }
  // What ends the application once no run or wait is left to unwind (by default Qt's quit).
  void SetQuitHandler(std::function<void()> quit) { quit_ = std::move(quit); }

  // TRunForm: what the run sees of this window.
  bool StopRequested() const override { return FStopRequested; }
  bool SkipRequested() const override { return FSkipRequested; }
  void ClearRunRequests() override;
  int DownloadFile(const std::string& url, const std::string& fileName) override;
  void ProcessMessages() override;
  void Wait(double seconds) override;
  void MemoClear() override;
  void MemoAdd(const std::string& line) override;
  void SetActivity(const std::string& text) override;
  void SetStatusText(const std::string& text) override;
  bool CategoryChecked(int index) const override;
  void WriteLog(const std::string& text, bool error) override;
  std::string ReadHostSetting(const std::string& key) override;
  std::string DataDir() const override { return FDataDir; }
  std::string ExecutableDir() const override;
  void DisableRunButtons() override;
  void SetProgress(int done, int total) override;

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void BuildComponents();
  void FormClose();
  void RunClosingSteps();
  void CloseAfterRun();
  void QuitWhenIdle();
  template <typename F>
  void Guarded(F&& handler);

  bool settingsMode_;
  bool running_ = false;
  bool pausing_ = false;
  bool closing_ = false;
  bool shownOnce_ = false;
  std::string activity_;
  std::string status_;
  TAboutForm* about_ = nullptr;
  std::function<void()> quit_;
  std::string executableDir_;
};

}  // namespace sorvik
