// Both main windows, Qt and Win32, pressed through their real controls: one suite, one driver per toolkit.
#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fixture_server_process.h"
#include "shell/window_texts.h"
#include "support/loop/message_loop.h"
#include "support/settings/ini_file.h"
#include "support/settings/placement_store.h"
#include "test_env.h"
#include "timer_after.h"
#include "window_driver.h"

namespace sorvik {

// Readable rectangles in failures.
inline void PrintTo(const TDesignRect& r, std::ostream* os) {
  *os << r.X << "," << r.Y << " " << r.Width << "x" << r.Height;
}

namespace test {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

const std::string kSeparator(1, static_cast<char>(std::filesystem::path::preferred_separator));

// A site of issue 7: its index and, where `list11` (UTF-8) is given, the list page of code 11.
void LayIssueSeven(const std::filesystem::path& site, const std::string& list11 = {}) {
  std::filesystem::create_directories(site / "trc-japa");
  WriteBytes(site / "trc-japa/shinkan.htm", Sj("<b>7号 12月19日発行</b>\n"));
  if (list11.empty()) return;
  std::filesystem::create_directories(site / "0007/japa");
  WriteBytes(site / "0007/japa/j_11.htm", Sj(list11));
}

// A host folder as a user has it, the plug-in's folder current, and a window in it. The window's
// placement starts from nothing: every case sees the designed place.
class MainWindow : public testing::Test {
 protected:
  void SetUp() override {
    window_->ForgetPlacement();
    host_ = MakeHostLayout("host");
    WriteBytes(host_ / "Quirvo.ini", "[TSetup]\r\nDataDir_Text=" + (host_ / "data").string() + kSeparator + "\r\n");
    // Nothing listens on port 9: a run there fails each fetch at once.
    WriteBytes(host_ / "trc.ini", "[Site]\r\nRoot=http://127.0.0.1:9\r\n");
  }
  void TearDown() override { window_->Destroy(); }

  TWindowDriver& Make(bool settingsMode) {
    window_->Make(settingsMode, (host_ / "plugin").string() + kSeparator);
    return *window_;
  }
  TWindowDriver& Open(bool settingsMode) {
    Make(settingsMode).RestoreAndShow();
    EXPECT_TRUE(window_->WaitFor([this] { return window_->Logic().FActivated; }, 5s));
    return *window_;
  }
  void Reopen() {
    window_->Destroy();
    Open(true);
  }
  std::string Log() const { return ReadBytes(host_ / "data" / "Quirvo.log"); }
  std::string PluginIni() const { return ReadBytes(host_ / "trc.ini"); }
  std::string StoredPlacement(const char* name) const {
    return TPlacementStore("TFormDLL").Read(name).value_or("<none>");
  }
  // The button states as a word: P(lay) S(kip) T(stop) U(pause) in capitals when enabled.
  std::string Buttons() const {
    std::string word = "pstu";
    const TControl buttons[] = {TControl::ButtonPlay, TControl::ButtonSkip, TControl::ButtonStop,
                                TControl::ButtonPause};
    for (int i = 0; i < 4; ++i)
      if (window_->Enabled(buttons[i])) word[i] = static_cast<char>(word[i] - 'a' + 'A');
    return word;
  }
  // Presses Pause; while its wait runs, `during` runs from the message queue.
  void PauseWhile(std::function<void()> during) {
    auto soon = After(1, [this, during] {
      pausedButtons_ = Buttons();
      during();
    });
    window_->Click(TControl::ButtonPause);
  }

  std::unique_ptr<TWindowDriver> window_ = NewWindowDriver();
  std::filesystem::path host_;
  std::string pausedButtons_;
};

// -- opening

TEST_F(MainWindow, SettingsModeShowsTheTicksPageAllTickedOnFirstStart) {
  TWindowDriver& w = Open(true);
  EXPECT_EQ(w.Caption(), "Sorvik設定");
  EXPECT_EQ(w.ActivePage(), 1);
  EXPECT_TRUE(w.Shown(TControl::Setting));
  EXPECT_FALSE(w.Shown(TControl::Memo1));
  ASSERT_EQ(w.CategoryCount(), 40);
  EXPECT_EQ(w.CategoryText(32), "小説");
  for (int i = 0; i < 40; ++i) EXPECT_TRUE(w.Ticked(i)) << i;
  EXPECT_EQ(Buttons(), "pSTU");
  EXPECT_FALSE(w.Shown(TControl::RunProgress));
  // The host's data folder loses its one trailing separator.
  EXPECT_EQ(w.Logic().FDataDir, (host_ / "data").string());
  EXPECT_THAT(Log(), HasSubstr("--- START ---"));
}

TEST_F(MainWindow, TheControlsLieWhereTheDesignPutsThemAndTheWindowKeepsItsLeastSize) {
  TWindowDriver& w = Open(true);
  EXPECT_EQ(w.Outer(), kFormDesignedPlace);
  const struct {
    TControl control;
    TDesignRect place;
    const char* caption;
  } controls[] = {{TControl::SpeedButtonURL, kSpeedButtonURLPlace, ""},
                  {TControl::SpeedButtonAbout, kSpeedButtonAboutPlace, ""},
                  {TControl::ButtonPlay, RunButtonPlace(0), kPlayCaption},
                  {TControl::ButtonSkip, RunButtonPlace(1), kSkipCaption},
                  {TControl::ButtonStop, RunButtonPlace(2), kStopCaption},
                  {TControl::ButtonPause, RunButtonPlace(3), kPauseCaption}};
  for (const auto& c : controls) {
    EXPECT_EQ(w.Place(c.control), c.place) << c.caption;
    EXPECT_EQ(w.Text(c.control), c.caption);
  }
  const TDesignRect client = w.ClientArea();
  EXPECT_EQ(w.Place(TControl::Panel1), (TDesignRect{0, 0, client.Width, kTopStripHeight}));
  EXPECT_EQ(w.Place(TControl::StatusBar1),
            (TDesignRect{0, client.Height - kStatusBarHeight, client.Width, kStatusBarHeight}));

  w.SetOuter({kFormDesignedPlace.X, kFormDesignedPlace.Y, 10, 10});
  EXPECT_EQ(w.Outer(),
            (TDesignRect{kFormDesignedPlace.X, kFormDesignedPlace.Y, kFormMinimumWidth, kFormMinimumHeight}));
}

// However wide the window grows, the speed buttons keep their designed places, and the activity
// text is centred in the strip left of them, never under them.
TEST_F(MainWindow, TheActivityTextKeepsClearOfTheSpeedButtonsInAWideWindow) {
  TWindowDriver& w = Open(true);
  for (const int width : {kFormDesignedPlace.Width, 900}) {
    w.SetOuter({40, 50, width, 300});
    ASSERT_GE(w.Place(TControl::Panel1).Width, width - 20) << "not resized: the test shows nothing";
    EXPECT_EQ(w.Place(TControl::SpeedButtonURL), kSpeedButtonURLPlace) << width;
    EXPECT_EQ(w.Place(TControl::SpeedButtonAbout), kSpeedButtonAboutPlace) << width;
    const TDesignRect area = w.ActivityArea();
    EXPECT_LE(area.X + area.Width, kSpeedButtonURLPlace.X) << width;
    EXPECT_GE(area.Width, kSpeedButtonURLPlace.X - 8) << width;
  }
}

TEST_F(MainWindow, ReturningToTheWindowRepeatsNothing) {
  TWindowDriver& w = Open(true);
  w.SetTicked(3, false);
  w.Reactivate();
  w.WaitFor([] { return false; }, 50ms);
  w.Logic().FormActivate();
  EXPECT_EQ(w.CategoryCount(), 40);
  EXPECT_FALSE(w.Ticked(3));
}

// Ticks that cannot be read (another program holds the plug-in ini; here it is past the size
// bound, which both platforms refuse unread) are never shown as editable: a change would be lost
// at the close without a word. Once the file can be read, the user's return to the window reads
// it, and the list is theirs again.
TEST_F(MainWindow, SettingsModeKeepsTicksItCannotReadFromBeingEditedUntilItReadsThem) {
  const std::string stored = "[Site]\r\nRoot=http://127.0.0.1:9\r\n[Setting]\r\ncount=1\r\nChecked0=False\r\n";
  WriteBytes(host_ / "trc.ini", stored + ";" + std::string(kMaxIniFileSize, 'x') + "\r\n");
  TWindowDriver& w = Open(true);
  EXPECT_FALSE(w.Enabled(TControl::Setting));
  EXPECT_NE(w.FocusedControl(), std::optional<TControl>(TControl::Setting));
  EXPECT_TRUE(w.WaitFor([&] { return w.StatusBarText().starts_with("保存された分野の選択を読めない"); }, 5s))
      << w.StatusBarText();
  WriteBytes(host_ / "trc.ini", stored);
  w.Reactivate();
  ASSERT_TRUE(w.WaitFor([&] { return w.Enabled(TControl::Setting); }, 5s));
  EXPECT_FALSE(w.Ticked(0));
  EXPECT_TRUE(w.Ticked(1));
  w.SetTicked(1, false);
  w.RequestClose();
  EXPECT_THAT(PluginIni(), HasSubstr("Checked0=False\r\nChecked1=False\r\nChecked2=True\r\n"));
}

// -- the run buttons

TEST_F(MainWindow, StopDuringAPauseEndsItAndLeavesOnlyPauseEnabled) {
  Open(true);
  PauseWhile([this] { window_->Click(TControl::ButtonStop); });
  EXPECT_EQ(pausedButtons_, "PSTu");
  EXPECT_EQ(Buttons(), "pstU");
  EXPECT_THAT(Log(), HasSubstr(Sj("停止ボタン押下")));
  // The stop is still pending, so a new pause ends at once.
  window_->Click(TControl::ButtonPause);
  EXPECT_EQ(Buttons(), "pstU");
}

TEST_F(MainWindow, PlayEndsAPause) {
  Open(true);
  PauseWhile([this] { window_->Click(TControl::ButtonPlay); });
  EXPECT_FALSE(window_->Logic().FPaused);
  EXPECT_EQ(Buttons(), "pSTU");
}

TEST_F(MainWindow, SkipDuringAPauseEndsItAndSkipStaysEnabled) {
  Open(true);
  PauseWhile([this] { window_->Click(TControl::ButtonSkip); });
  EXPECT_EQ(Buttons(), "pSTU");
  EXPECT_TRUE(window_->Logic().FPaused);  // ended by the skip, not by Play
  EXPECT_THAT(Log(), HasSubstr(Sj("スキップボタン押下")));
  window_->Click(TControl::ButtonPause);  // a skip is pending: returns at once
  EXPECT_EQ(Buttons(), "pSTU");
}

TEST_F(MainWindow, SkipTwiceMarksTheActivityLineOnceAndLogsTwice) {
  Open(true);
  window_->Logic().SetActivity(Sj("小説ダウンロード中..."));
  window_->Click(TControl::ButtonSkip);
  window_->Click(TControl::ButtonSkip);
  EXPECT_EQ(window_->Logic().Activity(), Sj("小説ダウンロード中...スキップ..."));
  EXPECT_TRUE(window_->WaitFor([this] { return window_->Text(TControl::Panel1) != ""; }, 5s));
  EXPECT_EQ(window_->Text(TControl::Panel1), "小説ダウンロード中...スキップ...");
  const std::string log = Log();
  const std::string line = Sj("スキップボタン押下") + "\r\n";
  EXPECT_EQ(log.find(line), log.rfind(line) - line.size());
}

TEST_F(MainWindow, EscapePressesStopThenSkipButNothingFromTheMemo) {
  TWindowDriver& w = Open(true);
  w.ClickRunPageTab();
  ASSERT_TRUE(w.Shown(TControl::Memo1));
  EXPECT_FALSE(w.Shown(TControl::Setting));

  w.PressEscapeIn(TControl::Memo1);
  EXPECT_EQ(Buttons(), "pSTU");
  w.PressEscapeIn(TControl::ButtonPause);
  EXPECT_EQ(Buttons(), "pstu");
  EXPECT_THAT(Log(), HasSubstr(Sj("停止ボタン押下")));
  EXPECT_FALSE(w.Logic().FSkipRequested);
  // With Stop disabled and Skip enabled again, Esc presses Skip.
  w.SetEnabled(TControl::ButtonSkip, true);
  w.PressEscapeIn(TControl::PageControl1);
  EXPECT_TRUE(w.Logic().FSkipRequested);
}

// A button pressed from the keyboard that disables itself hands the focus to the one needed next,
// so the next Space resumes what it paused; Stop, with nothing left to press, to the page tabs,
// never to the check list, where Space would untick a category.
TEST_F(MainWindow, AButtonThatDisablesItselfHandsTheFocusToTheButtonNeededNext) {
  TWindowDriver& w = Open(true);
  // Where the focus is after each press, and whether that control can take keys there and then.
  std::vector<std::string> focus;
  auto note = [&](const char* press) {
    const std::optional<TControl> at = w.FocusedControl();
    focus.push_back(std::string(press) + (!at                             ? ": nowhere"
                                          : !w.Enabled(*at)               ? ": a disabled control"
                                          : !w.Shown(*at)                 ? ": a hidden control"
                                          : *at == TControl::ButtonPlay   ? ": 再開"
                                          : *at == TControl::ButtonPause  ? ": 一時停止"
                                          : *at == TControl::PageControl1 ? ": the page tabs"
                                                                          : ": another control"));
  };
  auto soon = After(1, [&] {
    note("一時停止");
    w.PressSpaceIn(TControl::ButtonPlay);
  });
  w.PressSpaceIn(TControl::ButtonPause);
  ASSERT_FALSE(w.Logic().FPaused) << "the pause never ended";
  note("再開");
  w.PressSpaceIn(TControl::ButtonStop);
  ASSERT_EQ(Buttons(), "pstu");
  note("停止");
  EXPECT_THAT(focus, testing::ElementsAre("一時停止: 再開", "再開: 一時停止", "停止: the page tabs"));
}

TEST_F(MainWindow, ProgressShowsTickedCategoriesDoneOnlyDuringARun) {
  TWindowDriver& w = Open(true);
  EXPECT_FALSE(w.Shown(TControl::RunProgress));
  // Shown from the message loop, a few times a second at most: the last of a burst is what stays.
  w.Logic().SetProgress(2, 3);
  w.Logic().SetProgress(1, 3);
  EXPECT_FALSE(w.Shown(TControl::RunProgress));
  EXPECT_TRUE(w.WaitFor([&] { return w.Shown(TControl::RunProgress); }, 5s));
  EXPECT_EQ(w.ProgressValue(), 1);
  EXPECT_EQ(w.ProgressMaximum(), 3);
  w.Logic().SetProgress(0, 0);
  EXPECT_TRUE(w.WaitFor([&] { return !w.Shown(TControl::RunProgress); }, 5s));
}

// A status text longer than the bar is shown cut with an ellipsis, and whole again once it fits.
TEST_F(MainWindow, AStatusTooLongForTheBarEndsInAnEllipsis) {
  TWindowDriver& w = Open(true);
  std::string lengthy;
  for (int i = 0; i < 60; ++i) lengthy += "とても長い状態";
  w.Logic().SetStatusText(Sj(lengthy));
  const std::string ellipsis = "…";
  ASSERT_TRUE(w.WaitFor([&] { return w.StatusBarText().size() > ellipsis.size(); }, 5s)) << w.StatusBarText();
  const std::string cut = w.StatusBarText();
  EXPECT_EQ(cut.substr(cut.size() - ellipsis.size()), ellipsis);
  EXPECT_EQ(lengthy.rfind(cut.substr(0, cut.size() - ellipsis.size()), 0), 0u) << cut;
  w.Logic().SetStatusText(Sj("短い"));
  ASSERT_TRUE(w.WaitFor([&] { return w.StatusBarText() != cut; }, 5s));
  EXPECT_EQ(w.StatusBarText(), "短い");
}

// -- the About box

TEST_F(MainWindow, TheAboutBoxIsMadeOnceAndShownAgain) {
  TWindowDriver& w = Open(true);
  w.Click(TControl::SpeedButtonAbout);
  const void* first = w.About();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(w.AboutShown());
  // A test executable carries no version information.
  EXPECT_EQ(w.AboutText(TAboutControl::LabelTitle), "");
  EXPECT_EQ(w.AboutText(TAboutControl::LabelVersion), "バージョン ");
  w.ClickAbout(TAboutControl::BtnCancel);
  EXPECT_FALSE(w.AboutShown());
  w.Click(TControl::SpeedButtonAbout);
  EXPECT_EQ(w.About(), first);
  EXPECT_TRUE(w.AboutShown());
  // Closing the box starts nothing in the main window.
  w.ClickAbout(TAboutControl::BtnCancel);
  EXPECT_EQ(Buttons(), "pSTU");
}

TEST_F(MainWindow, TheAboutBoxsLinksOpenOnALeftClickOnly) {
  TWindowDriver& w = Open(true);
  w.Click(TControl::SpeedButtonAbout);
  for (TAboutControl link : {TAboutControl::Label3, TAboutControl::Label4}) {
    w.ClickAbout(link, TMouseButton::Right);
    w.ClickAbout(link, TMouseButton::Middle);
    w.ClickAbout(link, TMouseButton::Left);
  }
  EXPECT_THAT(w.OpenedDocuments(), testing::ElementsAre(kAuthorHomePage, kSupportBoard));
  EXPECT_TRUE(w.AboutShown());
}

// -- failures

TEST_F(MainWindow, TheExceptionHookShowsTheMessageAndLogsAnErrorLine) {
  TWindowDriver& w = Open(true);
  w.Logic().AppException("boom");
  EXPECT_EQ(w.Logic().StatusTextBytes(), "boom");
  EXPECT_THAT(Log(), HasSubstr("Quirvo.log: boom (C.ERROR)\r\n"));
  // A log that can no longer be written does not make the hook fail.
  std::filesystem::remove(host_ / "data" / "Quirvo.log");
  std::filesystem::create_directory(host_ / "data" / "Quirvo.log");
  EXPECT_NO_THROW(w.Logic().AppException("again"));
  EXPECT_EQ(w.Logic().StatusTextBytes(), "again");
}

TEST_F(MainWindow, AnUnwritablePluginIniIsReportedAndTheWindowStillCloses) {
  TWindowDriver& w = Open(true);
  std::filesystem::remove(host_ / "trc.ini");
  std::filesystem::create_directory(host_ / "trc.ini");
  w.RequestClose();
  EXPECT_FALSE(w.WindowShown());
  EXPECT_EQ(w.Quits(), 1);
  EXPECT_THAT(w.Logic().StatusTextBytes(), HasSubstr(Sj("に書き込めません")));
  EXPECT_THAT(Log(), HasSubstr(Sj("に書き込めません") + " (C.ERROR)"));
}

// The data folder's own log cannot take the reason and the status bar cuts it short: the memo
// shows it whole and the window waits to be read, while a copy goes beside the executable.
TEST_F(MainWindow, AnUnusableDataFolderKeepsTheWindowOpenWithTheReasonInTheMemo) {
  WriteBytes(host_ / "file", "x");
  const std::string data = (host_ / "file" / "data").string();
  WriteBytes(host_ / "Quirvo.ini", "[TSetup]\r\nDataDir_Text=" + data + "\r\n");
  TWindowDriver& w = Open(false);
  ASSERT_TRUE(w.WaitFor([&] { return !w.Logic().RunInProgress(); }, 30s));
  w.WaitFor([&] { return w.Quits() > 0; }, 500ms);
  EXPECT_TRUE(w.WindowShown());
  EXPECT_EQ(w.Quits(), 0);
  EXPECT_EQ(w.ActivePage(), 0);
  EXPECT_TRUE(w.Shown(TControl::Memo1));
  EXPECT_THAT(w.Text(TControl::Memo1), HasSubstr("データフォルダを使えません: "));
  EXPECT_THAT(w.Text(TControl::Memo1), HasSubstr("file"));
  EXPECT_THAT(ReadBytes(host_ / "plugin" / "sorvik-error.log"), HasSubstr(Sj("データフォルダを使えません: ")));
  EXPECT_EQ(Buttons(), "psTu");
  w.RequestClose();
  EXPECT_FALSE(w.WindowShown());
  EXPECT_EQ(w.Quits(), 1);
}

// A run that ends on something only the user can put right keeps its window up on the memo's page
// with every line of the reason, as the log has them, last in the memo and the reason in the status
// bar, and has let go of the guard and the run lock by then, so a second start is not turned away
// by a window that only waits. It no longer looks busy: it says when it closes by itself, and its
// Stop button, focused and pressed by Esc, is the way to close it now. Minimised during the run,
// it comes back on screen.
struct TUserMustActRow {
  const char* name;
  // Lays out the host for the case; returns the reason's fixed part (UTF-8).
  std::string (*lay)(const std::filesystem::path& host, const std::string& siteRoot);
  // The memo's line before the reason's, or after it; null for none.
  const char* lineBefore;
  const char* lineAfter;
  bool closeByEsc;
};

class AFailureTheUserMustActOn : public MainWindow, public testing::WithParamInterface<TUserMustActRow> {};

const TUserMustActRow kUserMustActRows[] = {
    {"NoSite",
     [](const std::filesystem::path&, const std::string&) {
       // Nothing listens on port 9 (the fixture's trc.ini): not even the index comes.
       return std::string("/trc-japa/shinkan.htm を取得できません: ");
     },
     nullptr, "号が分からないため、一覧を取得せず、何も追加も変更もしません", true},
    {"MasterFileNotWritable",
     [](const std::filesystem::path& host, const std::string& siteRoot) {
       WriteBytes(host / "trc.ini", "[Site]\r\nRoot=" + siteRoot + "\r\n[Setting]\r\ncount=1\r\nChecked0=False\r\n");
       DirectoryInPlaceOf(host, "QuirvoMas.csv");
       return std::string("QuirvoMas.csv");
     },
     "図書館流通センター失敗.", nullptr, false},
    {"DataFolderUnusable",
     [](const std::filesystem::path& host, const std::string&) {
       WriteBytes(host / "file", "x");
       WriteBytes(host / "Quirvo.ini", "[TSetup]\r\nDataDir_Text=" + (host / "file" / "data").string() + "\r\n");
       return std::string("データフォルダを使えません: ");
     },
     "図書館流通センター失敗.", nullptr, true},
};

void PrintTo(const TUserMustActRow& row, std::ostream* os) { *os << row.name; }

TEST_P(AFailureTheUserMustActOn, KeepsTheWindowWithItsReasonAndLetsGoOfTheHolds) {
  // One book whose detail page is missing: it is written from its list line, into a master file
  // that cannot take it.
  auto site = MakeDir("site");
  fixture::FixtureServerProcess server(site);
  LayIssueSeven(site, "<p>【新刊】</p>\n<a href=\"" + server.Url("/none.htm") +
                          "\">本</a><br>\n二行目<br>\n著者;出版社;900円;913;x;4-1111-2222-3\n");
  const std::string reason = GetParam().lay(host_, server.Origin());

  int releases = 0;
  int releasesWhileRunning = -1;
  TWindowDriver& w = Make(false);
  w.Logic().SetHoldsRelease([&] {
    ++releases;
    releasesWhileRunning = w.Logic().RunInProgress() ? 1 : 0;
  });
  w.RestoreAndShow();
  w.Minimize();
  ASSERT_TRUE(w.WaitFor([&] { return w.Logic().FActivated && !w.Logic().RunInProgress(); }, 30s));
  w.WaitFor([&] { return w.Quits() > 0; }, 500ms);
  EXPECT_TRUE(w.WindowShown());
  EXPECT_FALSE(w.Minimized());
  EXPECT_EQ(w.Quits(), 0);
  EXPECT_EQ(w.ActivePage(), 0);
  EXPECT_TRUE(w.Shown(TControl::Memo1));
  std::vector<std::string> memo;
  std::istringstream lines(w.Text(TControl::Memo1));
  for (std::string line; std::getline(lines, line);) {
    if (line.ends_with('\r')) line.pop_back();
    memo.push_back(line);
  }
  const TUserMustActRow& row = GetParam();
  std::vector<testing::Matcher<std::string>> ending;
  if (row.lineBefore) ending.push_back(row.lineBefore);
  ending.push_back(HasSubstr(reason));
  if (row.lineAfter) ending.push_back(row.lineAfter);
  ASSERT_GE(memo.size(), ending.size()) << w.Text(TControl::Memo1);
  EXPECT_THAT(std::vector<std::string>(memo.end() - static_cast<long>(ending.size()), memo.end()),
              testing::ElementsAreArray(ending));
  EXPECT_THAT(w.Logic().StatusTextBytes(), HasSubstr(Sj(reason)));
  EXPECT_EQ(Buttons(), "psTu");
  EXPECT_EQ(w.Text(TControl::ButtonStop), "閉じる");
  // Brought back without taking the keyboard from another program: the focus is there once the
  // user comes to the window.
  w.Reactivate();
  EXPECT_EQ(w.FocusedControl(), TControl::ButtonStop);
  const std::string activity = w.Text(TControl::Panel1);
  const std::string head = "このウィンドウは ";
  const std::string tail = " に閉じます";
  ASSERT_EQ(activity.size(), head.size() + 8 + tail.size()) << activity;
  EXPECT_EQ(activity.substr(0, head.size()) + activity.substr(head.size() + 8), head + tail);
  EXPECT_EQ(activity.substr(head.size() + 2, 1) + activity.substr(head.size() + 5, 1), "::") << activity;
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(releasesWhileRunning, 0);
  EXPECT_FALSE(std::filesystem::is_regular_file(host_ / "QuirvoMas.csv"));
  if (row.closeByEsc) {
    w.PressEscapeIn(TControl::ButtonStop);
  } else {
    w.Click(TControl::ButtonStop);
  }
  EXPECT_FALSE(w.WindowShown());
  EXPECT_EQ(w.Quits(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, AFailureTheUserMustActOn, testing::ValuesIn(kUserMustActRows),
                         [](const testing::TestParamInfo<TUserMustActRow>& row) { return row.param.name; });

// The zip extracted with its top folder puts the plug-in a folder too deep: it says which file it
// looked for and where, and neither runs nor writes anything, there or anywhere.
TEST_F(MainWindow, AHarvestWithoutTheHostsSettingsSaysWhereItLookedAndWritesNothing) {
  const std::filesystem::path deeper = host_ / "plugin" / "sorvik-1.0.0.0-windows";
  std::filesystem::create_directories(deeper);
  const std::string ini = PluginIni();
  int releases = 0;
  window_->Make(false, deeper.string() + kSeparator);
  TWindowDriver& w = *window_;
  w.Logic().SetHoldsRelease([&] { ++releases; });
  w.RestoreAndShow();
  ASSERT_TRUE(w.WaitFor([&] { return w.Logic().FActivated; }, 5s));
  w.WaitFor([&] { return w.Quits() > 0; }, 500ms);
  // Named as the folder it is, not as the executable's folder and "..".
  const std::string lookedFor = (deeper.parent_path() / "Quirvo.ini").string();
  EXPECT_TRUE(w.WindowShown());
  EXPECT_EQ(w.Quits(), 0);
  EXPECT_EQ(w.ActivePage(), 0);
  EXPECT_THAT(w.Text(TControl::Memo1), HasSubstr(lookedFor));
  EXPECT_THAT(w.Text(TControl::Memo1), HasSubstr("Quirvo の設定ファイルがない"));
  EXPECT_THAT(w.Logic().StatusTextBytes(), HasSubstr(lookedFor));
  EXPECT_EQ(Buttons(), "psTu");
  EXPECT_EQ(releases, 1);
  w.RequestClose();
  EXPECT_EQ(w.Quits(), 1);
  w.Destroy();
  std::vector<std::string> made;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(host_ / "plugin"))
    made.push_back(std::filesystem::relative(entry.path(), host_ / "plugin").string());
  EXPECT_THAT(made, testing::ElementsAre("sorvik-1.0.0.0-windows"));
  EXPECT_EQ(PluginIni(), ini);
  EXPECT_FALSE(std::filesystem::exists(host_ / "data" / "Quirvo.log"));
  EXPECT_FALSE(std::filesystem::exists(host_ / "QuirvoMas.csv"));
}

// -- closing

TEST_F(MainWindow, ClosingDuringAPauseQuitsOnlyAfterThePauseHasUnwound) {
  Open(true);
  int quitsDuringPause = -1;
  PauseWhile([this, &quitsDuringPause] {
    window_->RequestClose();
    quitsDuringPause = window_->Quits();
  });
  EXPECT_EQ(quitsDuringPause, 0);
  EXPECT_EQ(window_->Quits(), 1);
  EXPECT_TRUE(window_->Logic().FStopRequested);
  EXPECT_THAT(PluginIni(), HasSubstr("Checked39=True"));
}

TEST_F(MainWindow, ACloseBeforeTheFirstActivationStoresNothingAndStartsNothing) {
  const std::string ini = PluginIni();
  TWindowDriver& w = Make(false);
  w.ShowOnly();
  // No message handled yet: the first activation is still queued, as when a close comes at once.
  w.RequestClose();
  EXPECT_EQ(w.Quits(), 1);
  // Longer than the window waits before it activates itself without the desktop.
  w.WaitFor([] { return false; }, 500ms);
  EXPECT_FALSE(w.Logic().FActivated);
  EXPECT_FALSE(w.Logic().RunInProgress());
  EXPECT_FALSE(w.WindowShown());
  w.Destroy();
  EXPECT_EQ(PluginIni(), ini);
  EXPECT_FALSE(std::filesystem::exists(host_ / "data" / "Quirvo.log"));
  EXPECT_EQ(StoredPlacement("NormPos"), "<none>");
}

// Two termination signals, or a close pressed twice, before the window was ever activated.
TEST_F(MainWindow, ASecondCloseBeforeTheFirstActivationStoresNothingEither) {
  WriteBytes(host_ / "trc.ini", "[Site]\r\nRoot=http://127.0.0.1:9\r\n[Setting]\r\ncount=1\r\nChecked0=False\r\n");
  const std::string ini = PluginIni();
  TWindowDriver& w = Make(false);
  w.ShowOnly();
  w.RequestClose();
  w.RequestClose();
  w.WaitFor([] { return false; }, 500ms);
  w.RequestClose();
  EXPECT_EQ(w.Quits(), 1);
  EXPECT_FALSE(w.Logic().FActivated);
  w.Destroy();
  EXPECT_EQ(PluginIni(), ini);
  EXPECT_EQ(StoredPlacement("NormPos"), "<none>");
}

// The site answers with its index and nothing more: nothing new, nothing for the user to put right.
TEST_F(MainWindow, HarvestModeRunsOnceClosesItselfAndWritesTheTicksBackUnchanged) {
  auto site = MakeDir("site");
  fixture::FixtureServerProcess server(site);
  LayIssueSeven(site, "<p>【新刊】</p>\n");
  WriteBytes(host_ / "trc.ini", "[Site]\r\nRoot=" + server.Origin() + "\r\n[Setting]\r\ncount=2\r\nChecked0=False\r\n");
  TWindowDriver& w = Open(false);
  ASSERT_TRUE(w.WaitFor([&] { return w.Quits() == 1; }, 30s));
  EXPECT_FALSE(w.WindowShown());
  EXPECT_EQ(Buttons(), "pstu");
  EXPECT_FALSE(w.Shown(TControl::RunProgress));
  const std::string log = Log();
  EXPECT_THAT(log, HasSubstr("*** Sorvik DLL ***"));
  EXPECT_THAT(log, HasSubstr("/0007/japa/j_11.htm" + Sj("ダウンロード")));
  EXPECT_THAT(log, testing::Not(HasSubstr("/0007/japa/j_10.htm")));  // unticked
  EXPECT_THAT(PluginIni(), HasSubstr("Checked0=False"));
  EXPECT_THAT(PluginIni(), HasSubstr("Checked1=True"));
  EXPECT_THAT(PluginIni(), HasSubstr("PageControl1_ActivePage=TabSheet2"));
}

// A list page not up yet names its category in the memo, and the status bar gives the same words,
// not the transfer's own text.
TEST_F(MainWindow, AListPageNotUpYetNamesItsCategoryInTheMemoAndTheStatusBar) {
  auto site = MakeDir("site");
  fixture::FixtureServerProcess server(site);
  LayIssueSeven(site, "<p>【新刊】</p>\n");  // came, with no book: 14 is missing
  std::string ini = "[Site]\r\nRoot=" + server.Origin() + "\r\n[Setting]\r\ncount=40\r\n";
  for (int i = 0; i < 40; ++i) ini += "Checked" + std::to_string(i) + (i == 1 || i == 2 ? "=True\r\n" : "=False\r\n");
  WriteBytes(host_ / "trc.ini", ini);
  TWindowDriver& w = Open(false);
  ASSERT_TRUE(w.WaitFor([&] { return w.Quits() == 1; }, 30s));
  const std::string status = "占い・精神世界: まだ公開されていません (次の実行でまた確かめます)";
  EXPECT_THAT(w.Text(TControl::Memo1), HasSubstr(status));
  EXPECT_EQ(w.Logic().StatusTextBytes(), Sj(status));
  // The bar takes its newest text a moment later, whole or, where it is too narrow, its head and "…".
  const std::string ellipsis = "…";
  EXPECT_TRUE(w.WaitFor(
      [&] {
        std::string shown = w.Text(TControl::StatusBar1);
        if (shown.ends_with(ellipsis)) shown.resize(shown.size() - ellipsis.size());
        return !shown.empty() && status.starts_with(shown) && shown.starts_with("占い・精神世界: ");
      },
      5s))
      << w.Text(TControl::StatusBar1);
  EXPECT_THAT(Log(), HasSubstr("/0007/japa/j_14.htm" +
                               Sj(" はまだ公開されていません (サーバーの応答が 404 Not Found でした)")));
}

TEST_F(MainWindow, ClosingDuringARunQuitsOnlyAfterTheRunHasUnwound) {
  // A site whose one book's detail page keeps silent: the window is closed while it is fetched.
  auto site = MakeDir("site");
  fixture::FixtureServerProcess server(site);
  LayIssueSeven(site, "<p>【新刊】</p>\n<a href=\"" + server.Url("/slow.htm?silence-before-headers=20000") +
                          "\">遅い本</a><br>\n二行目<br>\n著者;出版社;900円;913;x;4-1111-2222-3\n");
  WriteBytes(host_ / "trc.ini", "[Site]\r\nRoot=" + server.Origin() + "\r\n[Setting]\r\ncount=1\r\nChecked0=False\r\n");

  int quitsAtClose = -1;
  bool runningAtClose = false;
  std::unique_ptr<TTimer> watch = NewTimer();
  watch->SetInterval(20);
  watch->OnTimer = [&] {
    if (window_->Fetcher().FCurrentFile == "GetTRCData.html" && window_->WindowShown()) {
      runningAtClose = window_->Logic().RunInProgress();
      window_->RequestClose();
      quitsAtClose = window_->Quits();
    }
  };
  Make(false);
  watch->Start();
  window_->RestoreAndShow();
  ASSERT_TRUE(window_->WaitFor([this] { return window_->Quits() > 0; }, 30s));
  watch->Stop();
  EXPECT_TRUE(runningAtClose);
  EXPECT_EQ(quitsAtClose, 0);
  EXPECT_EQ(window_->Quits(), 1);
  // The book whose download the closing cut off is left to the next run; every later category failed.
  EXPECT_FALSE(std::filesystem::exists(host_ / "QuirvoMas.csv"));
  EXPECT_THAT(Log(), HasSubstr("/0007/japa/j_14.htm" + Sj("を失敗")));
}

// -- the placement

// The record's normal rectangle is the outer one: a restart puts the window back exactly, however
// often, also after the desktop has framed it (the offscreen Qt desktop frames a window with 2
// pixels once it is shown, after it was sized without a frame).
TEST_F(MainWindow, ThePlacementStaysPutOverRestarts) {
  for (int start = 0; start < 4; ++start) {
    Open(true);
    ASSERT_TRUE(window_->Framed()) << "no frame: the test shows nothing";
    EXPECT_EQ(window_->Outer(), kFormDesignedPlace) << start;
    window_->RequestClose();
    EXPECT_EQ(StoredPlacement("NormPos"), "168,102,536,339");
    window_->Destroy();
  }
}

TEST_F(MainWindow, AMovedAndResizedWindowReopensWhereItWasAndNoSmallerThanItsLeastSize) {
  TWindowDriver& w = Open(true);
  w.SetOuter({40, 50, 300, 200});
  ASSERT_EQ(w.Outer(), (TDesignRect{40, 50, 300, 200}));
  w.SetOuter({40, 50, 1, 1});
  EXPECT_EQ(w.Outer(), (TDesignRect{40, 50, kFormMinimumWidth, kFormMinimumHeight}));
  w.SetOuter({40, 50, 300, 200});
  w.RequestClose();
  EXPECT_EQ(StoredPlacement("NormPos"), "40,50,340,250");
  EXPECT_EQ(StoredPlacement("ShowCmd"), "1");
  Reopen();
  EXPECT_EQ(w.Outer(), (TDesignRect{40, 50, 300, 200}));
}

// Closed from the taskbar while minimised, the window is stored as it would be restored, and a
// start never shows it minimised, even where the stored placement says so.
TEST_F(MainWindow, AWindowClosedWhileMinimizedStartsRestored) {
  TWindowDriver& w = Open(true);
  w.SetOuter({40, 50, 300, 200});
  w.Minimize();
  ASSERT_TRUE(w.WaitFor([&] { return w.Minimized(); }, 5s)) << "the desktop does not minimise: the test shows nothing";
  w.RequestClose();
  EXPECT_EQ(StoredPlacement("ShowCmd"), "1");
  EXPECT_EQ(StoredPlacement("NormPos"), "40,50,340,250");
  TPlacementStore("TFormDLL").Write("ShowCmd", "2");
  Reopen();
  EXPECT_FALSE(w.Minimized());
  EXPECT_EQ(w.Outer(), (TDesignRect{40, 50, 300, 200}));
}

}  // namespace
}  // namespace test
}  // namespace sorvik
