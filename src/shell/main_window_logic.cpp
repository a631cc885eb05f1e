// The main window's logic: first activation, the run buttons and their states, closing.
#include "shell/main_window_logic.h"

#include <vector>

#include "books/categories.h"
#include "harvest/data_folder.h"
#include "harvest/run_driver.h"
#include "harvest/site_address.h"
#include "shell/category_selection.h"
#include "support/desktop/executable_path.h"
#include "support/desktop/open_document.h"
#include "support/files/file_names.h"
#include "support/files/files.h"
#include "support/files/path_join.h"
#include "support/files/shown_path.h"
#include "support/log/console_report.h"
#include "support/settings/host_settings.h"
#include "support/settings/ini_file.h"
#include "support/text/fill_text.h"
#include "support/text/fixed_text.h"
#include "support/text/jtrim.h"
#include "support/text/log_texts.h"
#include "support/time/date_time.h"
#include "support/time/local_time.h"

namespace sorvik {
namespace {

const JText kSettingsCaption{"Sorvik設定"};
const JText kSkipMark{"スキップ..."};
// Before the reason the plug-in ini could not be read for.
const JText kTicksLocked{"保存された分野の選択を読めないため、選択は変更できません: "};
// The kept window's activity line, around the time of day it closes at, and Stop's caption then.
const JText kClosesAtHead{"このウィンドウは "};
const JText kClosesAtTail{" に閉じます"};
const JText kCloseCaption{"閉じる"};
// Lines a kept window keeps as its reason; a reason is a line or two.
constexpr std::size_t kMaxReasonLines = 8;
// %1 is the program's own file name, followed by the path looked for: the plug-in's folder lies one
// level below the host's.
const JText kHostSettingsMissing{
    "Quirvo の設定ファイルがないため実行しません (%1 は Quirvo のフォルダの plugin フォルダに置きます): "};

std::string HostSettingsMissingText(const std::string& path) {
  const std::string program = ExecutablePath();
  return FillText(kHostSettingsMissing,
                  {program.empty() ? std::string("Sorvik") : program.substr(FileNameStart(program))}) +
         ShownPath(path);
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

// "hh:mm:ss", `seconds` after `now`, on the wall clock.
std::string ClockTimeAfter(const TLocalTime& now, int seconds) {
  const int at = ((now.Hour * 60 + now.Minute) * 60 + now.Second + seconds) % (24 * 60 * 60);
  return FormatHhMmSs(at / 3600, at / 60 % 60, at % 60);
}

}  // namespace

TMainWindowLogic::TMainWindowLogic(TRunDisplay& display, TRunButtons& buttons, TCategoryList& categories,
                                   TWindowPages& pages, TWindowLifetime& lifetime, TMessageWaits& waits,
                                   TPageFetcher& fetcher, bool settingsMode)
    : FormStorage1(pages, JoinPath(ExecutableFolder(), kPluginIniFile)),
      display_(display),
      buttons_(buttons),
      categories_(categories),
      pages_(pages),
      lifetime_(lifetime),
      waits_(waits),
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
  if (!enabled && buttons_.ButtonHasFocus(button)) HandFocusOnFrom(button);
  buttons_.EnableButton(button, enabled);
}

void TMainWindowLogic::HandFocusOnFrom(TRunButton leaving) {
  // Pause and Play take turns, so the key that paused resumes. Anywhere else the next Space could
  // land on the check list and untick a category; the page tabs take it harmlessly.
  const TRunButton next = leaving == TRunButton::Pause ? TRunButton::Play : TRunButton::Pause;
  if ((leaving == TRunButton::Pause || leaving == TRunButton::Play) && buttons_.ButtonEnabled(next)) {
    buttons_.FocusButton(next);
  } else {
    pages_.FocusPages();
  }
}

void TMainWindowLogic::FormActivate() {
  // An activation queued before a close must not start anything in the window that is going away.
  if (closing_) return;
  if (FActivated) {
    // The user comes back, perhaps from the program that held the plug-in ini.
    if (settingsMode_ && pluginIniUnread_ && !pausing_) ReadUnreadTicksAgain();
    return;
  }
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
  if (pluginIniUnread_) LockTicksUnread();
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
      const std::string shown = pluginIniUnread_ ? kTicksLocked.str() + settingsProblem_ : settingsProblem_;
      SetStatusText(shown);
      Guarded([&] { MemoAdd(shown); });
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

void TMainWindowLogic::LockTicksUnread() {
  // Edits would be thrown away at the close, since nothing is stored over a file never read.
  categories_.SetCategoriesEditable(false);
  // A list greyed out cannot keep the focus either; this runs as the window opens, before the
  // user has put the focus anywhere.
  pages_.FocusPages();
}

void TMainWindowLogic::ReadUnreadTicksAgain() {
  LoadCategorySelection();
  if (pluginIniUnread_) {
    SetStatusText(kTicksLocked.str() + settingsProblem_);
    return;
  }
  categories_.SetCategoriesEditable(true);
  SetStatusText("");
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
    const std::vector<std::string> reason = keptLines_;
    if (memoLines_ != memoLinesAtKeep_) {
      Guarded([&] {
        for (const std::string& line : reason) MemoAdd(line);
      });
    }
    if (status_ != keptReason_) SetStatusText(keptReason_);
    if (releaseHolds_) Guarded([this] { releaseHolds_(); });
    ShowKeptForReading();
    lifetime_.CloseLater(kKeptOpenMs);
  } else if (lifetime_.IsOpen()) {
    lifetime_.Close();
  } else {
    // Closed by the user during the run: the closing steps run a second time now it has unwound.
    RunClosingSteps();
  }
}

void TMainWindowLogic::ShowKeptForReading() {
  waitingToClose_ = true;
  SetActivity(kClosesAtHead.str() + ClockTimeAfter(LocalTimeNow(), kKeptOpenMs / 1000) + kClosesAtTail.str());
  // Stop, the cancel button that Esc presses, now closes the window.
  buttons_.SetButtonCaption(TRunButton::Stop, kCloseCaption);
  SetButton(TRunButton::Stop, true);
  buttons_.FocusButton(TRunButton::Stop);
  ShowPendingNow();
  lifetime_.DrawAttention();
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
  // Pause first, so a Play that has the focus hands it back to Pause.
  SetButton(TRunButton::Pause, true);
  SetButton(TRunButton::Play, false);
  if (closing_) QuitWhenIdle();
}

void TMainWindowLogic::ButtonSkipClick() {
  FSkipRequested = true;
  fetcher_.Abort();
  if (activity_.find(kSkipMark.str()) == std::string::npos) SetActivity(activity_ + kSkipMark.str());
  LogFile1.WriteLog(kLogSkipPressed, false);
}

void TMainWindowLogic::ButtonStopClick() {
  if (waitingToClose_) {
    lifetime_.Close();
    return;
  }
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
  memoSinceStatus_.clear();
  ShowSoon();
}

void TMainWindowLogic::MemoAdd(const std::string& line) {
  pending_.MemoAdd(line);
  ++memoLines_;
  if (memoSinceStatus_.size() < kMaxReasonLines) memoSinceStatus_.push_back(line);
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
  memoSinceStatus_.clear();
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
  keptLines_ = memoSinceStatus_;
  if (keptLines_.empty() && !status_.empty()) keptLines_.push_back(status_);
  memoLinesAtKeep_ = memoLines_;
  ShowPendingNow();
  pages_.ShowPage(kRunPage);
}

}  // namespace sorvik
