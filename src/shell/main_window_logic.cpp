// The main window's logic: first activation, the run buttons and their states, closing.
#include "shell/main_window_logic.h"

#include <vector>

#include "books/categories.h"
#include "harvest/data_folder.h"
#include "harvest/run_driver.h"
#include "harvest/site_address.h"
#include "shell/category_selection.h"
#include "support/console_report.h"
#include "support/executable_path.h"
#include "support/file_names.h"
#include "support/files.h"
#include "support/fixed_text.h"
#include "support/host_settings.h"
#include "support/ini_file.h"
#include "support/jtrim.h"
#include "support/log_texts.h"
#include "support/open_document.h"
#include "support/path_join.h"
#include "support/shown_path.h"

namespace sorvik {
namespace {

const JText kSettingsCaption{"Sorvik設定"};
const JText kSkipMark{"スキップ..."};
// %1 is the program's own file name, followed by the path looked for: the plug-in's folder lies one
// level below the host's.
const JText kHostSettingsMissing{
    "Quirvo の設定ファイルがないため実行しません (%1 は Quirvo のフォルダの plugin フォルダに置きます): "};

std::string HostSettingsMissingText(const std::string& path) {
  const std::string program = ExecutablePath();
  std::string text = kHostSettingsMissing.str();
  text.replace(text.find("%1"), 2, program.empty() ? std::string("Sorvik") : program.substr(FileNameStart(program)));
  return text + ShownPath(path);
}

// Sets `flag` for as long as it lives, so a wait that ends by an exception still clears it.
class TFlagScope {
 public:
  explicit TFlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~TFlagScope() { flag_ = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

TMainWindowLogic::TMainWindowLogic(TMainWindowView& view, TPageFetcher& fetcher, bool settingsMode)
    : FormStorage1(view, JoinPath(ExecutableFolder(), kPluginIniFile)),
      display_(view),
      buttons_(view),
      categories_(view),
      pages_(view),
      lifetime_(view),
      waits_(view),
      fetcher_(fetcher),
      settingsMode_(settingsMode),
      run_(ExecuteRun) {}

void TMainWindowLogic::SetExecutableDir(std::string folder) {
  executableDir_ = std::move(folder);
  FormStorage1.SetIniFileName(PluginIniPath(*this));
}

void TMainWindowLogic::FormCreate() {
  // The buttons as the window opens, in either mode.
  SetButton(TRunButton::Play, false);
  SetButton(TRunButton::Skip, true);
  SetButton(TRunButton::Stop, true);
  SetButton(TRunButton::Pause, true);
}

void TMainWindowLogic::SetButton(TRunButton button, bool enabled) {
  if (!enabled && buttons_.ButtonHasFocus(button)) buttons_.FocusNextControl();
  buttons_.EnableButton(button, enabled);
}

void TMainWindowLogic::FormActivate() {
  // An activation queued before a close must not start anything in the window that is going away.
  if (FActivated || closing_) return;
  FActivated = true;

  // A harvest away from its host (the zip extracted one folder too deep) would read defaults,
  // write its files beside itself and append to a master file the host never reads.
  const std::string hostSettings = JoinPath(ExecutableDir(), kHostSettingsFile);
  if (!settingsMode_ && !FileExists(hostSettings)) {
    ReportHostSettingsProblem(HostSettingsMissingText(hostSettings));
    return;
  }
  // Settings that are there but cannot be read (held, past the bound) would name no data folder:
  // the log would land in the host's folder. A harvest then writes nothing anywhere, as without
  // them; settings mode still lets the ticks be chosen, with no log.
  const std::string hostProblem = ReadIniFile(hostSettings).Problem;
  if (!settingsMode_ && !hostProblem.empty()) {
    ReportHostSettingsProblem(kLogSettingsUnreadable.str() + hostProblem);
    return;
  }

  FDataDir = DataFolderFromSetting(ReadHostSetting("DataDir_Text"), ExecutableDir());

  if (hostProblem.empty()) {
    LogFile1.LogFileName = JoinPath(FDataDir, kLogFile);
    LogFile1.SetActive(true);
  }

  std::vector<std::string> names;
  for (const JText& name : CategoryNames) names.push_back(name.str());
  categories_.SetCategories(names);
  LoadCategorySelection();
  if (settingsProblem_.empty()) settingsProblem_ = hostProblem;

  if (ReadHostSetting("UseProxy_Checked") == "True") {
    fetcher_.SetProxy(std::string(TrimControls(ReadHostSetting("ProxyServer_Text"))),
                      std::string(TrimControls(ReadHostSetting("ProxyPort_Text"))));
  } else {
    fetcher_.SetProxy("", "");
  }
  pages_.Repaint();

  if (settingsMode_) {
    pages_.ShowPage(kSettingsPage);
    display_.SetCaption(kSettingsCaption);
    if (!settingsProblem_.empty()) {
      SetStatusText(settingsProblem_);
      LogFile1.WriteLog(settingsProblem_, true);
    }
    return;
  }
  if (!settingsProblem_.empty()) {
    // Defaults in place of what the user stored would harvest the wrong categories from the
    // wrong site: the run says why instead, as for a data folder it cannot use.
    ReportUnusableDataFolder(TRunForm(*this, *this, fetcher_, *this), kLogSettingsUnreadable.str() + settingsProblem_);
    DisableRunButtons();
    CloseAfterRun();
    return;
  }
  running_ = true;
  try {
    run_(TRunForm(*this, *this, fetcher_, *this));
  } catch (...) {
    running_ = false;
    CloseAfterRun();
    throw;
  }
  running_ = false;
  CloseAfterRun();
}

void TMainWindowLogic::ReportHostSettingsProblem(const std::string& problem) {
  // Nothing is read and nothing is written: not the log, not the plug-in's ini, not the ticks.
  hostMissing_ = true;
  DisableRunButtons();
  SetStatusText(problem);
  Guarded([&] { MemoAdd(problem); });
  ReportToConsole(problem);
  KeepWindowOpen();
  CloseAfterRun();
}

void TMainWindowLogic::CloseAfterRun() {
  ShowPendingNow();
  if (keepOpen_ && lifetime_.IsOpen()) {
    // The reason stays the last thing the window says, whatever the run said after it.
    if (status_ != keptReason_) SetStatusText(keptReason_);
    if (memoLines_ != memoLinesAtKeep_ && !keptReason_.empty()) Guarded([this] { MemoAdd(keptReason_); });
    if (releaseHolds_) Guarded([this] { releaseHolds_(); });
    lifetime_.CloseLater(kKeptOpenMs);
  } else if (lifetime_.IsOpen()) {
    lifetime_.Close();
  } else {
    // Closed by the user during the run: the closing steps run a second time now it has unwound.
    RunClosingSteps();
  }
}

void TMainWindowLogic::CloseRequested() {
  // Nothing was read before that first close, and nothing will be: every later close (the
  // session's end, a second signal) finds the same empty check list and must not store it either.
  if (closedBeforeActivation_) return;
  if ((!FActivated || hostMissing_) && !closing_) {
    // Nothing has been read (yet): the check list is still empty, so storing it would untick every
    // category, and the placement and page are only what was restored.
    closing_ = true;
    closedBeforeActivation_ = true;
    QuitWhenIdle();
    return;
  }
  RunClosingSteps();
}

void TMainWindowLogic::SessionEnding() {
  CloseRequested();
  if (closedBeforeActivation_) return;
  // Whatever a run still has to say after this point is lost with the process.
  Guarded([this] { LogFile1.SetActive(false); });
}

void TMainWindowLogic::RunClosingSteps() {
  closing_ = true;
  ShowPendingNow();
  // Each store reports its own failure; none of them may keep the window from closing.
  Guarded([this] {
    lifetime_.SavePlacement();
    placementSaved_ = true;
  });
  Guarded([this] { StorePluginIni([this] { FormStorage1.Save(); }); });
  Guarded([this] { FormClose(); });
  QuitWhenIdle();
}

void TMainWindowLogic::FormClose() {
  FStopRequested = true;
  fetcher_.Abort();
  fetcher_.DisableTimer();
  StorePluginIni([this] { SaveCategorySelection(); });
}

void TMainWindowLogic::StorePluginIni(const std::function<void()>& store) {
  if (pluginIniUnread_) return;
  try {
    store();
  } catch (const IniWriteError&) {
    // A file another program holds costs a second of retries at every write, and says the same
    // each time: after one refusal the page, the ticks and a later close store nothing more.
    pluginIniUnread_ = true;
    throw;
  }
}

void TMainWindowLogic::QuitWhenIdle() {
  // Quitting ends every nested wait of the thread at once, so it waits until no run and no pause
  // wait is inside one; each of them calls back here as it unwinds.
  if (running_ || pausing_) return;
  lifetime_.Quit();
}

void TMainWindowLogic::FormDestroy() {
  if (closedBeforeActivation_ || hostMissing_) return;
  // A window destroyed without a close request still keeps its placement and page. Nobody is
  // left to hear of a failure.
  if (!placementSaved_) {
    try {
      lifetime_.SavePlacement();
    } catch (...) {
    }
  }
  if (!FormStorage1.Saved() && !pluginIniUnread_) {
    try {
      FormStorage1.Save();
    } catch (...) {
    }
  }
  // LogFile1 writes its end line as it is destroyed.
}

void TMainWindowLogic::AppException(const std::string& message) {
  SetStatusText(message);
  try {
    LogFile1.WriteLog(message, true);
  } catch (...) {
    // The status bar already shows the message; a log that cannot take the line must not make
    // the report itself fail.
  }
}

void TMainWindowLogic::LoadCategorySelection() {
  std::vector<bool> ticks(static_cast<std::size_t>(categories_.CategoryCount()));
  for (std::size_t i = 0; i < ticks.size(); ++i) ticks[i] = categories_.CategoryChecked(static_cast<int>(i));
  settingsProblem_ = sorvik::LoadCategorySelection(ticks, FormStorage1.IniFileName());
  pluginIniUnread_ = !settingsProblem_.empty();
  for (std::size_t i = 0; i < ticks.size(); ++i) categories_.SetCategoryChecked(static_cast<int>(i), ticks[i]);
}

void TMainWindowLogic::SaveCategorySelection() {
  // Ticks that were never read from the file would be stored over what the user ticked there.
  if (pluginIniUnread_) return;
  std::vector<bool> ticks(static_cast<std::size_t>(categories_.CategoryCount()));
  for (std::size_t i = 0; i < ticks.size(); ++i) ticks[i] = categories_.CategoryChecked(static_cast<int>(i));
  sorvik::SaveCategorySelection(ticks, FormStorage1.IniFileName());
}

void TMainWindowLogic::ButtonPlayClick() { FPaused = false; }

void TMainWindowLogic::ButtonPauseClick() {
  FPaused = true;
  SetButton(TRunButton::Play, true);
  SetButton(TRunButton::Pause, false);
  {
    TFlagScope pausing(pausing_);
    // Sleeps until the next message instead of spinning; the flags are tested before each one.
    while (FPaused && !FStopRequested && !FSkipRequested) waits_.WaitMessage();
  }
  SetButton(TRunButton::Play, false);
  SetButton(TRunButton::Pause, true);
  if (closing_) QuitWhenIdle();
}

void TMainWindowLogic::ButtonSkipClick() {
  FSkipRequested = true;
  fetcher_.Abort();
  if (activity_.find(kSkipMark.str()) == std::string::npos) SetActivity(activity_ + kSkipMark.str());
  LogFile1.WriteLog(kLogSkipPressed, false);
}

void TMainWindowLogic::ButtonStopClick() {
  FStopRequested = true;
  fetcher_.Abort();
  DisableRunButtons();
  LogFile1.WriteLog(kLogStopPressed, false);
}

void TMainWindowLogic::EscapePressed() {
  // Stop and Skip are both the window's cancel button; the memo keeps Esc for itself.
  if (display_.MemoHasFocus()) return;
  if (buttons_.ButtonEnabled(TRunButton::Stop)) {
    ButtonStopClick();
  } else if (buttons_.ButtonEnabled(TRunButton::Skip)) {
    ButtonSkipClick();
  }
}

void TMainWindowLogic::SpeedButtonURLClick() { OpenDocument(HomePageUrl(SiteRoot(*this))); }

void TMainWindowLogic::SpeedButtonAboutClick() { pages_.ShowAbout(); }

void TMainWindowLogic::ClearRunRequests() {
  FStopRequested = false;
  FSkipRequested = false;
}

void TMainWindowLogic::ProcessMessages() { waits_.ProcessMessages(); }

void TMainWindowLogic::Wait(double seconds) {
  // A run waits a second after every fetch: what it has said since the last showing (the book
  // before, the fetch just made) is shown as the wait begins, and the wait is not woken to show it.
  ShowPendingNow();
  waits_.Wait(seconds);
}

void TMainWindowLogic::MemoClear() {
  pending_.MemoClear();
  memoLines_ = 0;
  ShowSoon();
}

void TMainWindowLogic::MemoAdd(const std::string& line) {
  pending_.MemoAdd(line);
  ++memoLines_;
  ShowSoon();
}

void TMainWindowLogic::SetActivity(const std::string& text) {
  activity_ = text;
  pending_.SetActivity(text);
  ShowSoon();
}

void TMainWindowLogic::ShowSoon() {
  if (showArmed_) return;
  showArmed_ = true;
  lifetime_.ShowLater(kShowEveryMs);
}

void TMainWindowLogic::ShowPending() {
  showArmed_ = false;
  pending_.ShowOn(display_);
}

void TMainWindowLogic::ShowPendingNow() {
  if (showArmed_) {
    lifetime_.CancelShowLater();
    showArmed_ = false;
  }
  if (!pending_.Empty()) Guarded([this] { pending_.ShowOn(display_); });
}

void TMainWindowLogic::SetStatusText(const std::string& text) {
  status_ = text;
  pending_.SetStatusText(text);
  ShowSoon();
}

bool TMainWindowLogic::CategoryChecked(int index) const {
  return index >= 0 && index < categories_.CategoryCount() && categories_.CategoryChecked(index);
}

void TMainWindowLogic::WriteLog(const std::string& text, bool error) { LogFile1.WriteLog(text, error); }

std::string TMainWindowLogic::ReadHostSetting(const std::string& key) {
  return sorvik::ReadHostSetting(ExecutableDir(), key);
}

std::string TMainWindowLogic::ExecutableDir() const {
  return executableDir_.empty() ? ExecutableFolder() : executableDir_;
}

void TMainWindowLogic::DisableRunButtons() {
  SetButton(TRunButton::Play, false);
  SetButton(TRunButton::Stop, false);
  SetButton(TRunButton::Skip, false);
  SetButton(TRunButton::Pause, false);
}

void TMainWindowLogic::SetProgress(int done, int total) {
  pending_.SetProgress(done, total);
  ShowSoon();
}

void TMainWindowLogic::KeepWindowOpen() {
  keepOpen_ = true;
  keptReason_ = status_;
  memoLinesAtKeep_ = memoLines_;
  ShowPendingNow();
  pages_.ShowPage(kRunPage);
}

}  // namespace sorvik
