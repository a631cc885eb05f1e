// The plug-in's one main window on Qt: the controls of the design over the shared window logic.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "harvest/page_fetcher.h"
#include "shell/main_window_logic.h"
#include "shell/main_window_view.h"
#include "shell/qt/elided_label.h"
#include "shell/qt/form_placement.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolButton;

namespace sorvik {

class TAboutForm;

// Builds the controls under their designed names (tests find them by those object names),
// forwards clicks, Esc, activation and close requests to the logic, and shows what it is told.
class TFormDLL : public QWidget, private TMainWindowView {
  // First of the members: the stores below refer into it.
  TMainWindowLogic logic_;

 public:
  // `settingsMode` comes from the first command-line argument ("/c" in any letter case).
  explicit TFormDLL(bool settingsMode, QWidget* parent = nullptr);
  ~TFormDLL() override;

  TMainWindowLogic& Logic() { return logic_; }

  // Beside the logic, not inside it: the run's pages come from here; it reads the logic's stop
  // request and shows its progress in the logic's status bar.
  TPageFetcher Fetcher;

  // The two form-state stores, restored by the program entry before the window is first shown.
  TFormPlacement FormPlacement1;
  TFormStorage& FormStorage1;

  // The application's hook for exceptions that escape an event handler.
  void AppException(const std::string& message) { logic_.AppException(message); }
  // The folder the host's files are found from (by default the executable's own).
  void SetExecutableDir(std::string folder) { logic_.SetExecutableDir(std::move(folder)); }
  // What ends the application once no run or wait is left to unwind (by default Qt's quit).
  void SetQuitHandler(std::function<void()> quit) { quit_ = std::move(quit); }

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void BuildComponents();
  QPushButton* Button(TRunButton button) const;
  template <typename F>
  void Forward(F&& handler);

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

  // The window's controls, under their designed names.
  TElidedLabel* Panel1 = nullptr;  // its text is the activity line
  QToolButton* SpeedButtonURL = nullptr;
  QToolButton* SpeedButtonAbout = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QWidget* TabSheet2 = nullptr;
  QListWidget* Setting = nullptr;
  QWidget* Panel2 = nullptr;
  QPushButton* ButtonPlay = nullptr;
  QPushButton* ButtonSkip = nullptr;
  QPushButton* ButtonStop = nullptr;
  QPushButton* ButtonPause = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  TElidedLabel* StatusText = nullptr;   // the status bar's one line of text
  QProgressBar* RunProgress = nullptr;  // ticked categories done out of all ticked, during a run
  TAboutForm* AboutForm = nullptr;      // made at the first press of SpeedButtonAbout

  QTimer* showTimer_ = nullptr;  // ShowLater's
  bool shownOnce_ = false;
  std::function<void()> quit_;
};

}  // namespace sorvik
