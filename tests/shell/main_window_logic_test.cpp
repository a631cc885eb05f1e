// The main window's logic without any window: buttons, the pause wait, first activation, closing.
#include "shell/main_window_logic.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "fake_main_window_view.h"
#include "harvest/page_fetcher.h"
#include "shell/command_line.h"
#include "support/desktop/executable_path.h"
#include "support/files/path_join.h"
#include "support/files/shown_path.h"
#include "support/settings/ini_file.h"
#include "support/text/cp932.h"
#include "support/time/local_time.h"
#include "test_env.h"

namespace sorvik {
namespace {

using test::Sj;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// A host folder as a user has it, and the logic over a fake window; a harvest is a stand-in run.
class WindowLogic : public testing::Test {
 protected:
  void SetUp() override {
    host_ = test::MakeHostLayout("host");
    test::WriteBytes(host_ / "Quirvo.ini", "[TSetup]\r\nDataDir_Text=" + (host_ / "data").string() + "\r\n");
    view_.onClose = [this] { logic_->CloseRequested(); };
    view_.onShow = [this] { logic_->ShowPending(); };
  }

  // Builds the window and stops just short of its first activation, so a test can close it, end
  // the session or change the view in that state. The program folder and the run are handed over
  // before FormCreate.
  TMainWindowLogic& Make(bool settingsMode) {
    window_ = std::make_unique<Window>(view_, settingsMode);
    logic_ = &window_->logic;
    logic_->SetExecutableDir((host_ / "plugin").string() + "/");
    // run_ is looked up when a run starts, so a test may assign it after Make. The count goes up
    // first, so a run that throws is still counted.
    logic_->SetRun([this](TRunForm form) {
      ++runs_;
      if (run_) run_(form);
    });
    logic_->FormCreate();
    return *logic_;
  }
  TMainWindowLogic& Activated(bool settingsMode) {
    Make(settingsMode).FormActivate();
    return *logic_;
  }
  // The window goes away, as at the end of the process.
  void Destroy() {
    // FormDestroy needs the logic alive, so it comes before the reset. Any TMainWindowLogic
    // reference a test took from Make dangles afterwards; from then on only view_ and the files on
    // disk may be examined.
    logic_->FormDestroy();
    logic_ = nullptr;
    window_.reset();
  }
  std::filesystem::path LogFile() const { return host_ / "data" / "Quirvo.log"; }
  std::string Log() const { return test::ReadBytes(LogFile()); }
  std::string PluginIni() const {
    // SetUp writes no trc.ini, so a missing file reads as empty text. That lets a test tell
    // "nothing stored yet" from stored settings without failing on the read.
    return std::filesystem::exists(host_ / "trc.ini") ? test::ReadBytes(host_ / "trc.ini") : "";
  }
  long Count(const std::string& call) const { return std::count(view_.calls.begin(), view_.calls.end(), call); }

  std::filesystem::path host_;
  test::TFakeMainWindowView view_;
  // The logic and the fetcher beside it, as a window holds them.
  struct Window {
    Window(TMainWindowView& view, bool settingsMode)
        : logic(view, view, view, view, view, view, fetcher, settingsMode), fetcher(logic, logic, logic) {}
    TMainWindowLogic logic;
    TPageFetcher fetcher;
  };
  std::unique_ptr<Window> window_;
  // Points into window_ and owns nothing; null before Make and after Destroy.
  TMainWindowLogic* logic_ = nullptr;
  std::function<void(TRunForm)> run_;
  int runs_ = 0;
};

// -- button states and the pause wait

TEST_F(WindowLogic, TheWindowOpensWithPlayOffAndStopTurnsEveryButtonOff) {
  TMainWindowLogic& logic = Make(true);
  // A capital letter means an enabled button, in the order Play, Skip, Stop, Pause. Here only Play
  // is off, since there is no pause for it to end.
  EXPECT_EQ(view_.Buttons(), "pSTU");
  logic.FormActivate();
  EXPECT_EQ(view_.Buttons(), "pSTU");
  logic.ButtonStopClick();
  EXPECT_EQ(view_.Buttons(), "pstu");
  EXPECT_TRUE(logic.FStopRequested);
  EXPECT_THAT(Log(), HasSubstr(Sj("停止ボタン押下") + "\r\n"));
}

// One way to end a pause: the handler pressed while the wait runs, then the button letters and the
// FPaused value expected once ButtonPauseClick has returned.
struct PauseEnd {
  const char* name;
  void (TMainWindowLogic::*press)();
  const char* buttonsAfter;
  bool pausedAfter;
  // GoogleTest finds this by argument-dependent lookup. Without it, a failing case would print the
  // raw bytes of the struct.
  friend void PrintTo(const PauseEnd& row, std::ostream* os) { *os << row.name; }
};

class PauseWait : public WindowLogic, public testing::WithParamInterface<PauseEnd> {};

// Three messages are queued before Pause is pressed. The first only records the buttons and must
// not end the wait, the second presses the row's button, and the third must still be unhandled
// when the wait returns.
TEST_P(PauseWait, EndsAtTheMessageThatChangesAFlagAndRestoresTheButtons) {
  TMainWindowLogic& logic = Activated(true);
  std::string during;
  bool leftoverHandled = false;
  view_.messages.push_back([&] { during = view_.Buttons(); });  // a message that changes nothing
  view_.messages.push_back([&] { (logic.*GetParam().press)(); });
  view_.messages.push_back([&] { leftoverHandled = true; });
  logic.ButtonPauseClick();
  EXPECT_EQ(during, "PSTu");
  EXPECT_EQ(view_.Buttons(), GetParam().buttonsAfter);
  EXPECT_EQ(logic.FPaused, GetParam().pausedAfter);
  EXPECT_FALSE(leftoverHandled) << "the flags are tested after every message";
}

// Only Play clears FPaused; Stop and Skip end the wait through their own flags and leave it set.
// After Stop the result is "pstU": Stop turned all four off and the end of the pause gives back
// Pause alone. The last argument names the cases, so each name must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Presses, PauseWait,
                         testing::Values(PauseEnd{"Play", &TMainWindowLogic::ButtonPlayClick, "pSTU", false},
                                         PauseEnd{"Stop", &TMainWindowLogic::ButtonStopClick, "pstU", true},
                                         PauseEnd{"Skip", &TMainWindowLogic::ButtonSkipClick, "pSTU", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowLogic, APauseWithAStopOrSkipPendingReturnsBeforeHandlingAnyMessage) {
  TMainWindowLogic& logic = Activated(true);
  // Must stay in the queue through both pauses; the size check at the end confirms that it was
  // neither run nor dropped.
  view_.messages.push_back([] { FAIL() << "no message should be handled"; });
  logic.ButtonSkipClick();
  logic.ButtonPauseClick();
  EXPECT_EQ(view_.Buttons(), "pSTU");
  // The skip is still pending here, so this pause starts with both flags set. Its return must not
  // bring back the Skip and Stop buttons that Stop has just disabled.
  logic.ButtonStopClick();
  logic.ButtonPauseClick();
  EXPECT_EQ(view_.Buttons(), "pstU");
  EXPECT_EQ(view_.messages.size(), 1u);
}

TEST_F(WindowLogic, ClosingDuringAPauseEndsItAndQuitsOnlyOnceItHasUnwound) {
  TMainWindowLogic& logic = Activated(true);
  // Starts at -1 so that a message that never ran cannot pass for zero quits.
  long quitsInsideThePause = -1;
  view_.messages.push_back([&] {
    view_.Close();
    quitsInsideThePause = Count("Quit");
  });
  logic.ButtonPauseClick();
  EXPECT_EQ(quitsInsideThePause, 0);
  EXPECT_EQ(Count("Quit"), 1);
  EXPECT_TRUE(logic.FStopRequested);
  // A close raises the stop flag without pressing Stop, so the buttons return to "pSTU" and not to
  // the "pstU" that a pressed Stop leaves.
  EXPECT_EQ(view_.Buttons(), "pSTU");
}

TEST_F(WindowLogic, SkipMarksTheActivityLineOnceAndLogsEveryPress) {
  TMainWindowLogic& logic = Activated(true);
  logic.SetActivity(Sj("小説ダウンロード中..."));
  logic.ButtonSkipClick();
  logic.ButtonSkipClick();
  view_.RunDueShowing();
  EXPECT_EQ(view_.activity, Sj("小説ダウンロード中...スキップ..."));
  EXPECT_TRUE(logic.FSkipRequested);
  const std::string log = Log();
  const std::string line = Sj("スキップボタン押下") + "\r\n";
  EXPECT_EQ(log.find(line), log.rfind(line) - line.size());
}

// A button pressed from the keyboard that disables itself hands the focus to the button needed
// next; with none, to the page tabs, never on to the check list, where Space would untick a category.
TEST_F(WindowLogic, AButtonThatDisablesItselfHandsTheFocusToTheButtonNeededNext) {
  TMainWindowLogic& logic = Activated(true);
  std::vector<std::string> focus;
  view_.messages.push_back([&] {
    focus.push_back("paused: " + view_.focus);
    logic.ButtonPlayClick();
  });
  view_.focus = "ButtonPause";
  logic.ButtonPauseClick();
  focus.push_back("resumed: " + view_.focus);
  view_.focus = "ButtonStop";
  logic.ButtonStopClick();
  focus.push_back("stopped: " + view_.focus);
  EXPECT_THAT(focus, ElementsAre("paused: ButtonPlay", "resumed: ButtonPause", "stopped: PageControl1"));
  // A button that had no focus moves nothing.
  view_.focus = "Setting";
  logic.FormCreate();
  logic.ButtonStopClick();
  EXPECT_EQ(view_.focus, "Setting");
}

// Each role may come from an object of its own: here the run buttons are not the window's.
TEST_F(WindowLogic, TakesEachRoleOnItsOwn) {
  class TButtonRow : public TRunButtons {
   public:
    std::string states = "PSTU";
    void EnableButton(TRunButton button, bool on) override {
      char& c = states[static_cast<std::size_t>(button)];
      c = static_cast<char>(on ? std::toupper(c) : std::tolower(c));
    }
    bool ButtonEnabled(TRunButton button) const override {
      return std::isupper(states[static_cast<std::size_t>(button)]) != 0;
    }
    void SetButtonCaption(TRunButton, const std::string&) override {}
    bool ButtonHasFocus(TRunButton) const override { return false; }
    void FocusButton(TRunButton) override {}
  } buttons;
  struct TSplitWindow {
    TSplitWindow(test::TFakeMainWindowView& view, TRunButtons& buttons)
        : logic(view, buttons, view, view, view, view, fetcher, true), fetcher(logic, logic, logic) {}
    TMainWindowLogic logic;
    TPageFetcher fetcher;
  } window(view_, buttons);
  TMainWindowLogic& logic = window.logic;
  logic.SetExecutableDir((host_ / "plugin").string() + "/");
  logic.FormCreate();
  logic.ButtonStopClick();
  EXPECT_EQ(buttons.states, "pstu");
  EXPECT_EQ(view_.Buttons(), "PSTU") << "the window's own buttons are not the ones handed over";
}

struct EscapeCase {
  const char* name;
  bool memoFocus;
  const char* buttonsBefore;
  bool stops;
  bool skips;
  friend void PrintTo(const EscapeCase& row, std::ostream* os) { *os << row.name; }
};

class EscapeKey : public WindowLogic, public testing::WithParamInterface<EscapeCase> {};

TEST_P(EscapeKey, PressesStopBeforeSkipAndNothingFromTheMemo) {
  TMainWindowLogic& logic = Activated(true);
  // Sets the fake's buttons directly, by position: "pStU" enables 1 (Skip) and 3 (Pause). This
  // reaches combinations without pressing anything, which would raise the very flags under test.
  for (int i = 0; i < 4; ++i) view_.enabled[i] = std::isupper(GetParam().buttonsBefore[i]);
  view_.memoFocus = GetParam().memoFocus;
  logic.EscapePressed();
  EXPECT_EQ(logic.FStopRequested, GetParam().stops);
  EXPECT_EQ(logic.FSkipRequested, GetParam().skips);
}

// StopFirst has both buttons enabled and expects only the stop flag, so one Esc never does both.
// FromTheMemo has the same buttons and expects nothing, which leaves the focus as the only
// difference.
INSTANTIATE_TEST_SUITE_P(Focus, EscapeKey,
                         testing::Values(EscapeCase{"FromTheMemo", true, "pSTU", false, false},
                                         EscapeCase{"StopFirst", false, "pSTU", true, false},
                                         EscapeCase{"SkipWhenStopIsOff", false, "pStU", false, true},
                                         EscapeCase{"NothingWhenBothAreOff", false, "pstU", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// -- first activation

TEST_F(WindowLogic, SettingsModeFillsTheListOnceAndShowsTheSettingsPage) {
  // Only entry 1 is stored as unticked. Entry 0 has no Checked line and entries 2 to 39 lie beyond
  // the count; all of these must come up ticked.
  test::WriteBytes(host_ / "trc.ini", "[Setting]\r\ncount=2\r\nChecked1=False\r\n");
  TMainWindowLogic& logic = Make(true);
  // Starts on the other page, so that the switch to the settings page can be seen.
  view_.page = kRunPage;
  logic.FormActivate();
  view_.ticks[5] = false;  // the user unticks one
  logic.FormActivate();    // and comes back to the window
  EXPECT_EQ(view_.categoryFills, 1);
  ASSERT_EQ(view_.categories.size(), 40u);
  EXPECT_EQ(view_.categories[32], Sj("小説"));
  std::vector<int> unticked;
  for (int i = 0; i < 40; ++i)
    if (!view_.ticks[i]) unticked.push_back(i);
  // 1 comes from the ini file and 5 from the user. A second fill on returning to the window would
  // have ticked 5 again.
  EXPECT_THAT(unticked, ElementsAre(1, 5));
  EXPECT_EQ(view_.caption, Sj("Sorvik設定"));
  EXPECT_EQ(view_.page, kSettingsPage);
  EXPECT_EQ(logic.FDataDir, (host_ / "data").string());
  EXPECT_EQ(runs_, 0);
  const std::string log = Log();
  // Equal first and last positions mean the second activation wrote no further start line.
  EXPECT_EQ(log.find("--- START ---"), log.rfind("--- START ---"));
}

TEST_F(WindowLogic, HarvestModeRunsOnceEvenWhenTheWindowIsActivatedDuringTheRun) {
  TMainWindowLogic& logic = Make(false);
  // Starts as true, so the check below also fails if the run never happens.
  bool stopSeenByRun = true;
  run_ = [&](TRunForm form) {
    // Activates the window from inside its own run, as a desktop can while the run handles
    // messages. The guard against a second run must therefore be set before the run starts, not
    // after it ends.
    logic.FormActivate();
    stopSeenByRun = form.Control.StopRequested();
  };
  logic.FormActivate();
  logic.FormActivate();
  EXPECT_EQ(runs_, 1);
  EXPECT_FALSE(stopSeenByRun);
  EXPECT_EQ(view_.caption, "Sorvik");
  // The window closes itself after the run, which stores the ticks as they were.
  EXPECT_FALSE(view_.open);
  EXPECT_EQ(Count("Quit"), 1);
  EXPECT_THAT(PluginIni(), HasSubstr("count=40\r\n"));
}

// "hh:mm:ss" a minute after `t`.
std::string MinuteAfter(const TLocalTime& t) {
  const int at = ((t.Hour * 60 + t.Minute) * 60 + t.Second + 60) % 86400;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", at / 3600, at / 60 % 60, at % 60);
  return text;
}

// A run that ended on something the user must read leaves the window up on the memo's page,
// for a while or until the user closes it; it says when it closes by itself, no longer what it
// was downloading, and its Stop button, which Esc presses, is now the one to close it at once.
TEST_F(WindowLogic, ARunThatKeepsTheWindowOpenSaysWhenItClosesAndOffersToCloseItNow) {
  TMainWindowLogic& logic = Make(false);
  view_.page = kSettingsPage;
  run_ = [&](TRunForm form) {
    form.Report.SetActivity(Sj("小説ダウンロード中..."));
    form.Report.KeepWindowOpen();
    form.Report.DisableRunButtons();
  };
  const TLocalTime before = LocalTimeNow();
  logic.FormActivate();
  const TLocalTime after = LocalTimeNow();
  EXPECT_TRUE(view_.open);
  EXPECT_EQ(view_.page, kRunPage);
  EXPECT_EQ(view_.closeLaterMs, TMainWindowLogic::kKeptOpenMs);
  EXPECT_EQ(Count("Quit"), 0);
  EXPECT_EQ(Count("SavePlacement"), 0);
  EXPECT_THAT(view_.activity, testing::AnyOf(Sj("このウィンドウは " + MinuteAfter(before) + " に閉じます"),
                                             Sj("このウィンドウは " + MinuteAfter(after) + " に閉じます")));
  EXPECT_EQ(view_.Buttons(), "psTu");
  EXPECT_EQ(view_.captions[2], Sj("閉じる"));
  EXPECT_EQ(view_.focus, "ButtonStop");
  EXPECT_EQ(Count("DrawAttention"), 1);
  logic.EscapePressed();
  EXPECT_FALSE(view_.open);
  EXPECT_EQ(Count("Quit"), 1);
  EXPECT_THAT(Log(), Not(HasSubstr(Sj("停止ボタン押下"))));
  EXPECT_THAT(PluginIni(), HasSubstr("PageControl1_ActivePage=TabSheet1\r\n"));
}

// Every line of the reason stays the memo's last word, whatever the run added after it.
TEST_F(WindowLogic, AKeptWindowEndsItsMemoWithEveryLineOfTheReason) {
  TMainWindowLogic& logic = Make(false);
  run_ = [&](TRunForm form) {
    form.Report.MemoAdd("book 1");
    form.Report.SetStatusText("cannot fetch the index");
    form.Report.MemoAdd("cannot fetch the index");
    form.Report.MemoAdd("nothing was changed");
    form.Report.KeepWindowOpen();
    form.Report.MemoAdd("a later line");
    form.Report.SetStatusText("a later status");
  };
  logic.FormActivate();
  EXPECT_THAT(view_.memo, ElementsAre("book 1", "cannot fetch the index", "nothing was changed", "a later line",
                                      "cannot fetch the index", "nothing was changed"));
  EXPECT_EQ(view_.status, "cannot fetch the index");
}

// -- what a run shows

// A run says many things in a burst (an activity text for every category, ticked or not; a book's
// memo line and then the next book's download texts); the window gets what they add up to, in one
// showing.
TEST_F(WindowLogic, ARunsUpdatesReachTheWindowTogetherAtTheNextShowing) {
  TMainWindowLogic& logic = Make(false);
  int timedShowings = 0;
  view_.onShow = [&] {
    ++timedShowings;
    logic.ShowPending();
  };
  view_.memo = {"the previous run"};
  run_ = [&](TRunForm form) {
    form.Report.MemoClear();
    for (int i = 0; i < 40; ++i) form.Report.SetActivity("category " + std::to_string(i));
    form.Report.SetProgress(1, 5);
    form.Report.MemoAdd("book 1");
    form.Report.SetProgress(2, 5);
    form.Report.MemoAdd("book 2");
    form.Report.SetStatusText("GetTRCData.html: 1024 Bytes");
    form.Report.SetStatusText("Received 1169 bytes");
    EXPECT_THAT(view_.memo, ElementsAre("the previous run"));
    EXPECT_EQ(view_.activity, "");
    EXPECT_EQ(view_.status, "");
    EXPECT_EQ(view_.progressTotal, 0);
    EXPECT_EQ(view_.showLaters, 1);

    // The wait after a fetch shows all of it as it begins, and the showing asked for is forgotten:
    // nothing wakes the wait to show what is already shown.
    form.Control.Wait(1);
    EXPECT_THAT(view_.memo, ElementsAre("book 1", "book 2"));
    EXPECT_EQ(view_.activity, "category 39");
    EXPECT_EQ(view_.status, "Received 1169 bytes");
    EXPECT_EQ(view_.progressDone, 2);
    EXPECT_EQ(view_.progressTotal, 5);
    EXPECT_EQ(timedShowings, 0);
    form.Report.SetStatusText("GetTRCData.html: 512 Bytes");
    form.Report.MemoAdd("book 3");
    EXPECT_EQ(view_.showLaters, 2);
    view_.RunDueShowing();
    EXPECT_EQ(timedShowings, 1);
    EXPECT_THAT(view_.memo, ElementsAre("book 1", "book 2", "book 3"));
  };
  logic.FormActivate();
  EXPECT_THAT(view_.memo, ElementsAre("book 1", "book 2", "book 3"));
  EXPECT_EQ(view_.status, "GetTRCData.html: 512 Bytes");
}

// However a run ends, the window shows its last words before it closes or stays up for reading,
// without waiting for the next showing.
struct LastWordsRow {
  const char* name;
  // The run's end after its last words; `view` is the window.
  void (*end)(TRunForm& form, test::TFakeMainWindowView& view);
  bool staysOpen;
  friend void PrintTo(const LastWordsRow& r, std::ostream* os) { *os << r.name; }
};

const LastWordsRow kLastWordsRows[] = {
    {"ItReturns", [](TRunForm&, test::TFakeMainWindowView&) {}, false},
    {"ItKeepsTheWindowOpen", [](TRunForm& form, test::TFakeMainWindowView&) { form.Report.KeepWindowOpen(); }, true},
    {"TheUserClosesTheWindow",
     [](TRunForm& form, test::TFakeMainWindowView& view) {
       view.messages.push_back([&view] { view.Close(); });
       form.Control.ProcessMessages();
     },
     false},
    {"ItFails", [](TRunForm&, test::TFakeMainWindowView&) { throw std::runtime_error("run broke"); }, false},
};

class LastWords : public WindowLogic, public testing::WithParamInterface<LastWordsRow> {};

TEST_P(LastWords, AreShownBeforeTheWindowClosesOrStaysOpen) {
  TMainWindowLogic& logic = Make(false);
  std::vector<std::string> memoAtFirstStore;
  std::string activityAtFirstStore = "(not stored)";
  view_.onSavePlacement = [&] {
    if (!memoAtFirstStore.empty()) return;
    memoAtFirstStore = view_.memo;
    activityAtFirstStore = view_.activity;
  };
  run_ = [&](TRunForm form) {
    form.Report.SetActivity("last category");
    form.Report.MemoAdd("last book");
    GetParam().end(form, view_);
  };
  logic.Guarded([&] { logic.FormActivate(); });
  EXPECT_THAT(view_.memo, ElementsAre("last book"));
  // A window kept for reading says when it closes instead.
  if (GetParam().staysOpen) {
    EXPECT_THAT(view_.activity, HasSubstr(Sj(" に閉じます")));
  } else {
    EXPECT_EQ(view_.activity, "last category");
  }
  EXPECT_EQ(view_.open, GetParam().staysOpen);
  if (!GetParam().staysOpen) {
    EXPECT_THAT(memoAtFirstStore, ElementsAre("last book"));
    EXPECT_EQ(activityAtFirstStore, "last category");
  }
  // Nothing is shown twice, should the showing asked for still come.
  view_.RunDueShowing();
  EXPECT_THAT(view_.memo, ElementsAre("last book"));
}

INSTANTIATE_TEST_SUITE_P(Ends, LastWords, testing::ValuesIn(kLastWordsRows),
                         [](const testing::TestParamInfo<LastWordsRow>& info) { return std::string(info.param.name); });

// -- closing

TEST_F(WindowLogic, ClosingStoresPlacementThenPageThenTicksAndQuits) {
  TMainWindowLogic& logic = Activated(true);
  view_.page = kRunPage;
  view_.ticks[3] = false;
  bool stopAtPlacement = true;
  std::string iniAtPlacement = "untouched";
  // Runs inside the close, at its first store, and captures what has happened by then. Both
  // variables start with values the checks reject, so a hook that is never called fails the test.
  view_.onSavePlacement = [&] {
    stopAtPlacement = logic.FStopRequested;
    iniAtPlacement = PluginIni();
  };
  view_.Close();
  EXPECT_FALSE(stopAtPlacement);
  EXPECT_EQ(iniAtPlacement, "");
  EXPECT_TRUE(logic.FStopRequested);
  const std::string ini = PluginIni();
  // Sections are added where they are first written: the page's before the ticks'.
  ASSERT_NE(ini.find("[TFormDLL]"), std::string::npos);
  EXPECT_LT(ini.find("[TFormDLL]"), ini.find("[Setting]"));
  EXPECT_THAT(ini, HasSubstr("PageControl1_ActivePage=TabSheet1\r\n"));
  EXPECT_THAT(ini, HasSubstr("count=40\r\n"));
  EXPECT_THAT(ini, HasSubstr("Checked3=False\r\n"));
  // The whole call list is compared, so an additional repaint, store or quit fails here too.
  EXPECT_THAT(view_.calls, ElementsAre("Repaint", "Close", "SavePlacement", "Quit"));
  // Stored at the close request, so not again as the window goes away.
  Destroy();
  EXPECT_EQ(Count("SavePlacement"), 1);
}

TEST_F(WindowLogic, AStoreThatFailsIsReportedAndTheOthersStillStore) {
  Activated(true);
  view_.onSavePlacement = [] { throw std::runtime_error("placement lost"); };
  view_.Close();
  view_.RunDueShowing();
  EXPECT_EQ(view_.status, "placement lost");
  EXPECT_THAT(Log(), HasSubstr("Quirvo.log: placement lost (C.ERROR)\r\n"));
  EXPECT_THAT(PluginIni(), HasSubstr("PageControl1_ActivePage=TabSheet2\r\n"));
  EXPECT_THAT(PluginIni(), HasSubstr("Checked39=True\r\n"));
  EXPECT_EQ(Count("Quit"), 1);
}

TEST_F(WindowLogic, AWindowGoneWithoutACloseStillKeepsItsPlacementAndPageButNotTheTicks) {
  Activated(true);
  Destroy();
  EXPECT_EQ(Count("SavePlacement"), 1);
  EXPECT_THAT(PluginIni(), HasSubstr("PageControl1_ActivePage=TabSheet2\r\n"));
  // The ticks are written only on a close request; destruction alone adds no [Setting] section.
  EXPECT_THAT(PluginIni(), Not(HasSubstr("[Setting]")));
  EXPECT_THAT(Log(), HasSubstr("--- END ---"));
}

TEST_F(WindowLogic, ACloseDuringARunStopsItAndQuitsOnlyOnceTheRunHasUnwound) {
  TMainWindowLogic& logic = Make(false);
  bool stopSeenByRun = false;
  long quitsDuringRun = -1;
  run_ = [&](TRunForm form) {
    // Queued from within the run, so the close arrives during ProcessMessages with the run still
    // on the stack. Quitting there would take the window away beneath it, so the quit waits until
    // the run returns.
    view_.messages.push_back([&] { view_.Close(); });
    form.Control.ProcessMessages();
    stopSeenByRun = form.Control.StopRequested();
    quitsDuringRun = Count("Quit");
  };
  logic.FormActivate();
  EXPECT_TRUE(stopSeenByRun);
  EXPECT_EQ(quitsDuringRun, 0);
  EXPECT_EQ(Count("Quit"), 1);
  // Once at the user's close, once more after the run, as after any run.
  EXPECT_EQ(Count("SavePlacement"), 2);
  EXPECT_EQ(Count("Close"), 1);
  EXPECT_THAT(PluginIni(), HasSubstr("Checked39=True\r\n"));
}

TEST_F(WindowLogic, ACloseBeforeTheFirstActivationStoresNothingAndStartsNothing) {
  test::WriteBytes(host_ / "trc.ini", "[Setting]\r\ncount=1\r\nChecked0=False\r\n");
  TMainWindowLogic& logic = Make(false);
  view_.Close();
  EXPECT_EQ(Count("Quit"), 1);
  logic.FormActivate();  // already queued when the close came
  Destroy();
  EXPECT_EQ(runs_, 0);
  EXPECT_EQ(view_.categoryFills, 0);
  EXPECT_EQ(Count("SavePlacement"), 0);
  // The check list is still empty at this point. The file must stay exactly as it was, because
  // storing that list would replace the user's ticks.
  EXPECT_EQ(PluginIni(), "[Setting]\r\ncount=1\r\nChecked0=False\r\n");
  EXPECT_FALSE(std::filesystem::exists(LogFile()));
}

// The system ends the process as soon as the session's end has been answered: everything is
// stored and the log is closed inside that answer, even with a run still below it.
TEST_F(WindowLogic, TheSessionsEndDuringARunStoresEverythingAndClosesTheLogAtOnce) {
  TMainWindowLogic& logic = Make(false);
  std::string logAtAnswer;
  std::string iniAtAnswer;
  run_ = [&](TRunForm form) {
    view_.messages.push_back([&] {
      // Log and ini are read straight after the call, while the run is still below it, so nothing
      // that is stored later can satisfy the checks.
      logic.SessionEnding();
      logAtAnswer = Log();
      iniAtAnswer = PluginIni();
    });
    form.Control.ProcessMessages();
    // What the run still says after the answer has nowhere to go.
    form.Report.WriteLog("after the end", false);
  };
  logic.FormActivate();
  EXPECT_THAT(logAtAnswer, HasSubstr("--- END ---"));
  EXPECT_THAT(iniAtAnswer, HasSubstr("Checked39=True\r\n"));
  EXPECT_THAT(iniAtAnswer, HasSubstr("PageControl1_ActivePage="));
  // A lower bound only, as the run's own end may store the placement once more.
  EXPECT_GE(Count("SavePlacement"), 1);
  Destroy();
  const std::string log = Log();
  EXPECT_THAT(log, Not(HasSubstr("after the end")));
  // The log was closed in the answer to the session's end, so destroying the window must not add a
  // second end line.
  EXPECT_EQ(log.find("--- END ---"), log.rfind("--- END ---"));
}

TEST_F(WindowLogic, TheSessionsEndBeforeTheFirstActivationStoresNothing) {
  test::WriteBytes(host_ / "trc.ini", "[Setting]\r\ncount=1\r\nChecked0=False\r\n");
  TMainWindowLogic& logic = Make(true);
  logic.SessionEnding();
  EXPECT_EQ(Count("Quit"), 1);
  Destroy();
  EXPECT_EQ(PluginIni(), "[Setting]\r\ncount=1\r\nChecked0=False\r\n");
  EXPECT_FALSE(std::filesystem::exists(LogFile()));
}

// A close that comes again before the window was ever activated (the user's close, then the
// session's end; two termination signals) finds the check list still empty: storing it would
// untick every category.
struct EarlyEnd {
  const char* name;
  void (TMainWindowLogic::*first)();
  void (TMainWindowLogic::*second)();
  friend void PrintTo(const EarlyEnd& row, std::ostream* os) { *os << row.name; }
};

class TwoEndsBeforeActivation : public WindowLogic, public testing::WithParamInterface<EarlyEnd> {};

// The second end is sent twice, giving three in a row, so a guard that covers just one repeat
// would fail. The ini text must survive unchanged and the single quit belongs to the first end.
TEST_P(TwoEndsBeforeActivation, StoreNothingAndQuitOnce) {
  const std::string ini = "[Setting]\r\ncount=1\r\nChecked0=False\r\n";
  test::WriteBytes(host_ / "trc.ini", ini);
  TMainWindowLogic& logic = Make(false);
  (logic.*GetParam().first)();
  (logic.*GetParam().second)();
  (logic.*GetParam().second)();
  logic.FormActivate();  // already queued when the closes came
  Destroy();
  EXPECT_EQ(runs_, 0);
  EXPECT_EQ(Count("SavePlacement"), 0);
  EXPECT_EQ(Count("Quit"), 1);
  EXPECT_EQ(PluginIni(), ini);
  EXPECT_FALSE(std::filesystem::exists(LogFile()));
}

INSTANTIATE_TEST_SUITE_P(Sequences, TwoEndsBeforeActivation,
                         testing::Values(EarlyEnd{"CloseThenClose", &TMainWindowLogic::CloseRequested,
                                                  &TMainWindowLogic::CloseRequested},
                                         EarlyEnd{"CloseThenSessionEnd", &TMainWindowLogic::CloseRequested,
                                                  &TMainWindowLogic::SessionEnding},
                                         EarlyEnd{"SessionEndThenClose", &TMainWindowLogic::SessionEnding,
                                                  &TMainWindowLogic::CloseRequested}),
                         [](const auto& info) { return std::string(info.param.name); });

// -- the mode from the command line

TEST(CommandLine, OnlySlashCInEitherCaseAsTheWholeArgumentOpensSettings) {
  for (const char* settings : {"/c", "/C"}) EXPECT_TRUE(IsSettingsMode(settings)) << settings;
  // Near misses: no argument text, a dash or nothing for the slash, a doubled letter, the slash
  // alone, a space on either side, a backslash, and a full-width letter.
  for (const char* harvest : {"", "-c", "c", "/cc", "/", " /c", "/c ", "\\c", "/ｃ"})
    EXPECT_FALSE(IsSettingsMode(harvest)) << harvest;
}

TEST(CommandLine, OnlyTheExactQuestionsAskForUsageOrVersion) {
  const std::pair<const char*, TInformationRequest> rows[] = {
      {"-h", TInformationRequest::Help},      {"--help", TInformationRequest::Help},
      {"/?", TInformationRequest::Help},      {"--version", TInformationRequest::Version},
      {"", TInformationRequest::None},        {"/c", TInformationRequest::None},
      {"--HELP", TInformationRequest::None},  {"-H", TInformationRequest::None},
      {"/h", TInformationRequest::None},      {"-help", TInformationRequest::None},
      {"--help ", TInformationRequest::None}, {"-v", TInformationRequest::None},
  };
  for (const auto& [argument, request] : rows) EXPECT_EQ(InformationRequestOf(argument), request) << argument;
}

TEST(CommandLine, TheUsageNamesThisPlatformsProgramAndItsHostFiles) {
  const std::string usage = InformationText(TInformationRequest::Help);
  const bool windows = kPathSeparator == '\\';
  EXPECT_THAT(usage, StartsWith(windows ? "Usage: sorvik.exe [/c]\n" : "Usage: sorvik [/c]\n"));
  // The folder above the executable's, named as it is.
  EXPECT_THAT(usage, HasSubstr(ShownPath(JoinPath(ExecutableFolder(), "../QuirvoMas.csv")) + "\n"));
  EXPECT_THAT(usage, Not(HasSubstr(windows ? "\\..\\" : "/../")));
  EXPECT_THAT(usage, HasSubstr(JoinPath("<data folder>", "old/sorvik.html") + "\n"));
  EXPECT_THAT(usage, HasSubstr(windows ? "%TEMP%" : "$TMPDIR"));
}

// -- the exception hook

TEST_F(WindowLogic, AnEscapingExceptionGoesToTheStatusBarAndTheLogOnly) {
  TMainWindowLogic& logic = Activated(true);
  logic.Guarded([] { throw std::runtime_error("boom"); });
  // Shown with the window's next showing, as every status text is.
  EXPECT_EQ(view_.status, "");
  view_.RunDueShowing();
  EXPECT_EQ(view_.status, "boom");
  EXPECT_THAT(Log(), HasSubstr("Quirvo.log: boom (C.ERROR)\r\n"));
  // A log that can no longer take the line does not make the hook fail.
  std::filesystem::remove(LogFile());
  std::filesystem::create_directory(LogFile());
  EXPECT_NO_THROW(logic.Guarded([] { throw 42; }));
  view_.RunDueShowing();
  EXPECT_EQ(view_.status, "Unknown error");
}

TEST_F(WindowLogic, AFailedRunStillClosesTheWindowBeforeTheHookReportsIt) {
  TMainWindowLogic& logic = Make(false);
  run_ = [](TRunForm) { throw std::runtime_error("run broke"); };
  view_.onSavePlacement = [this] { EXPECT_EQ(view_.status, ""); };
  logic.Guarded([&] { logic.FormActivate(); });
  EXPECT_FALSE(view_.open);
  EXPECT_EQ(Count("Quit"), 1);
  view_.RunDueShowing();
  EXPECT_EQ(view_.status, "run broke");
}

// A plug-in ini that refuses the close's first write (held by another program, which costs a
// second of retries at every write; here a folder in its place) is not written again: the failure
// is reported once, and neither the ticks nor the window's end try it.
TEST_F(WindowLogic, APluginIniThatRefusesAWriteAtTheCloseIsReportedOnceAndNotTriedAgain) {
  Activated(true);
  std::filesystem::create_directory(host_ / "trc.ini");
  view_.Close();
  Destroy();
  const std::string refused = Sj(" に書き込めません (C.ERROR)\r\n");
  const std::string log = Log();
  std::size_t reports = 0;
  for (std::size_t at = log.find(refused); at != std::string::npos; at = log.find(refused, at + 1)) ++reports;
  EXPECT_EQ(reports, 1u) << Cp932ToUtf8(log);
}

// A host settings file saved as UTF-16 (a Windows editor's "Unicode") is read: its data folder
// takes the log.
TEST_F(WindowLogic, HostSettingsSavedAsUtf16AreRead) {
  std::string utf16 = "\xFF\xFE";
  for (char c : "[TSetup]\r\nDataDir_Text=" + (host_ / "utf16-data").string() + "\r\n") utf16 += std::string{c, '\0'};
  test::WriteBytes(host_ / "Quirvo.ini", utf16);
  Activated(true);
  EXPECT_THAT(test::ReadBytes(host_ / "utf16-data" / "Quirvo.log"), HasSubstr("--- START ---"));
  EXPECT_FALSE(std::filesystem::exists(host_ / "Quirvo.log"));
}

// -- settings that are there but cannot be read

struct UnreadableRow {
  const char* name;
  const char* file;  // in the host's folder, made past the ini bound
  bool settingsMode;
  friend void PrintTo(const UnreadableRow& r, std::ostream* os) { *os << r.name; }
};

class UnreadableSettings : public WindowLogic, public testing::WithParamInterface<UnreadableRow> {};

// Once such a file read as missing: the run harvested all 40 categories from the default site, and
// the close stored 40 ticks over the user's own.
TEST_P(UnreadableSettings, AreNeverTakenAsMissing) {
  const UnreadableRow& r = GetParam();
  const std::filesystem::path file = host_ / r.file;
  const bool pluginIni = r.file == std::string("trc.ini");
  const std::string head = pluginIni ? "[Setting]\r\ncount=2\r\nChecked0=False\r\n"
                                     : "[TSetup]\r\nDataDir_Text=" + (host_ / "data").string() + "\r\n";
  const std::string big = head + ";" + std::string(kMaxIniFileSize, 'x') + "\r\n";
  test::WriteBytes(file, big);

  Activated(r.settingsMode);
  const std::string why = JoinPath(host_.string(), r.file) + Sj(" を読み込めません: 1048576 バイトを超えています");
  view_.RunDueShowing();
  EXPECT_THAT(view_.status, HasSubstr(why));
  if (pluginIni) {
    EXPECT_THAT(test::ReadBytes(LogFile()), HasSubstr(why));
  } else {
    // Without the host settings no data folder is known, and the default one, the host's folder,
    // is not where the user keeps the log: none is written anywhere.
    EXPECT_FALSE(std::filesystem::exists(host_ / "Quirvo.log"));
    EXPECT_FALSE(std::filesystem::exists(LogFile()));
    EXPECT_FALSE(std::filesystem::exists(host_ / "plugin" / "sorvik-error.log"));
  }
  EXPECT_EQ(runs_, 0);
  if (!r.settingsMode) {
    EXPECT_THAT(view_.memo, testing::Contains(HasSubstr(why)));
    EXPECT_TRUE(view_.open) << "kept open for the user to read why";
  }
  // Ticks changed now would be thrown away at the close: the list takes none.
  EXPECT_EQ(view_.listEditable, !pluginIni);
  if (pluginIni && r.settingsMode) {
    EXPECT_EQ(view_.focus, "PageControl1");
    EXPECT_THAT(view_.status, HasSubstr(Sj("選択は変更できません")));
  }
  // As when a program that held the file lets go of it before the window closes: what is there
  // now was still never read, and nothing is stored over it.
  const std::string atClose = pluginIni ? head : big;
  test::WriteBytes(file, atClose);
  view_.Close();
  Destroy();
  EXPECT_EQ(test::ReadBytes(file), atClose) << "left untouched";
  if (!pluginIni && r.settingsMode) {
    EXPECT_THAT(PluginIni(), HasSubstr("count=40\r\n")) << "the ticks chosen in settings mode are stored";
  } else if (!pluginIni) {
    EXPECT_EQ(PluginIni(), "") << "a harvest that cannot read its host's settings writes nothing";
  }
}

// Once the program holding the plug-in ini lets go, the user comes back to the window: the stored
// ticks are read then, and only then is the list the user's to change and to store.
TEST_F(WindowLogic, SettingsModeReadsTicksItCouldNotReadWhenTheUserComesBack) {
  const std::filesystem::path ini = host_ / "trc.ini";
  const std::string stored = "[Setting]\r\ncount=2\r\nChecked0=False\r\n";
  test::WriteBytes(ini, stored + ";" + std::string(kMaxIniFileSize, 'x') + "\r\n");
  TMainWindowLogic& logic = Activated(true);
  ASSERT_FALSE(view_.listEditable);
  logic.FormActivate();  // still unreadable
  EXPECT_FALSE(view_.listEditable);
  test::WriteBytes(ini, stored);
  logic.FormActivate();
  EXPECT_TRUE(view_.listEditable);
  EXPECT_FALSE(view_.ticks[0]);
  EXPECT_TRUE(view_.ticks[1]);
  view_.RunDueShowing();
  EXPECT_EQ(view_.status, "");
  EXPECT_EQ(view_.categoryFills, 1);
  view_.ticks[1] = false;
  view_.Close();
  EXPECT_THAT(PluginIni(), HasSubstr("Checked0=False\r\nChecked1=False\r\nChecked2=True\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Rows, UnreadableSettings,
                         testing::Values(UnreadableRow{"PluginIniAtAHarvest", "trc.ini", false},
                                         UnreadableRow{"PluginIniInSettingsMode", "trc.ini", true},
                                         UnreadableRow{"HostSettingsAtAHarvest", "Quirvo.ini", false},
                                         UnreadableRow{"HostSettingsInSettingsMode", "Quirvo.ini", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sorvik
