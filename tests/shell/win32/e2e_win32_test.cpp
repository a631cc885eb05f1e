// sorvik.exe's own end-to-end cases under Wine: the session's end and a quit from outside while a
// run goes on, and the window placement in the registry over restarts.
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e_fixture.h"
#include "main_window_search.h"
#include "placement_registry.h"
#include "support/platform/win32/windows_api.h"

namespace sorvik {
namespace {

// The plug-in's main window, once it has made it.
HWND MainWindowOf(test::TChildProcess& child) {
  HWND found = nullptr;
  for (int attempt = 0; attempt < 100 && !(found = test::FindMainWindow(static_cast<DWORD>(child.Id()))); ++attempt) {
    Sleep(50);
  }
  return found;
}

// The system ends the session: it asks, tells, and ends the process once the window has answered.
void EndTheSession(test::TChildProcess& child) {
  HWND window = MainWindowOf(child);
  DWORD_PTR answer = 0;
  if (window) {
    SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 10000, &answer);
    SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, 0, SMTO_NORMAL, 10000, &answer);
  }
  child.Kill();
}

// A WM_QUIT posted to the plug-in's thread from outside, which it takes as a close request.
void PostQuitFromOutside(test::TChildProcess& child) {
  if (HWND window = MainWindowOf(child)) PostThreadMessageW(GetWindowThreadProcessId(window, nullptr), WM_QUIT, 9, 0);
}

}  // namespace

namespace e2e {

std::vector<TEndWay> EndWays() {
  return {{"WmClose", [](test::TChildProcess& child) { child.RequestClose(); }},
          {"WmQuit", PostQuitFromOutside},
          {"SessionEnd", EndTheSession}};
}

}  // namespace e2e
namespace {

using namespace e2e;

// The system ends the session while a detail page is still coming in: it asks, tells, and ends
// the process as soon as the window has answered. By then the ticks and the placement are stored
// and the log is closed.
TEST_F(EndToEnd, TheSessionsEndDuringARunStoresEverythingBeforeTheProcessIsEnded) {
  test::ForgetPlacement();
  LayHeldDetailSiteWithTwoTicks();
  auto run = StartRunHeldInTheDetailPage();
  ASSERT_TRUE(run);
  HWND window = MainWindowOf(*run);
  ASSERT_NE(window, nullptr);
  DWORD_PTR answer = 0;
  ASSERT_TRUE(SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 10000, &answer));
  EXPECT_EQ(answer, TRUE);
  ASSERT_TRUE(SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, 0, SMTO_NORMAL, 10000, &answer));
  run->Kill();
  ASSERT_TRUE(run->Wait(10s).has_value());

  // The log was closed in the answer; whatever the run still had to say is gone with the process.
  EXPECT_THAT(Cp932Lines(Log()), testing::ElementsAreArray(RunBlock({ListUrl(kComputers) + "ダウンロード"})));
  EXPECT_EQ(IniSection(TrcIni(), "Setting"), Ticks({kComputers, kNovels}));
  EXPECT_EQ(IniSection(TrcIni(), "TFormDLL")["PageControl1_ActivePage"], "TabSheet2");
  EXPECT_EQ(test::PlacementValue(L"NormPos"), "168,102,536,339");
  EXPECT_THAT(Cp932Lines(Master()), testing::IsEmpty());
}

// A WM_QUIT posted to the plug-in's thread from outside while a detail page is coming in is a
// close request: the run stops, the book is left to the next run rather than written from its
// list line alone, the ticks are stored, and the process ends by itself. The next run then leaves
// the book master file as one uninterrupted run does.
TEST_F(EndToEnd, AQuitFromOutsideDuringADetailFetchIsACloseRequest) {
  LayHeldDetailSiteWithTwoTicks();
  auto run = StartRunHeldInTheDetailPage();
  ASSERT_TRUE(run);
  HWND window = MainWindowOf(*run);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(PostThreadMessageW(GetWindowThreadProcessId(window, nullptr), WM_QUIT, 9, 0));
  ExpectCleanEnd(*run, 20s);

  EXPECT_THAT(Cp932Lines(Master()), testing::IsEmpty());
  EXPECT_THAT(Cp932Lines(Log()), testing::ElementsAreArray(
                                     RunBlock({ListUrl(kComputers) + "ダウンロード", ListUrl(kNovels) + "ダウンロード",
                                               ListUrl(kNovels) + "を失敗 (次の実行で取り直します)"})));
  EXPECT_EQ(IniSection(TrcIni(), "Setting"), Ticks({kComputers, kNovels}));

  ReleaseDetail();
  Harvest("next");
  std::string uninterrupted;
  for (const std::string& line : ExpectedMaster()) uninterrupted += Utf8ToCp932(line) + "\r\n";
  EXPECT_EQ(test::ReadBytes(Master()), uninterrupted);
}

// A second start while a copy runs ends at once and brings the running copy's window to the
// front, restored from the taskbar.
TEST_F(EndToEnd, ASecondStartBringsTheRunningCopysWindowToTheFront) {
  LaySite();
  auto settings = Start({"/c"}, "settings");
  HWND window = MainWindowOf(*settings);
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(window));
  auto second = Start({}, "second");
  ExpectCleanEnd(*second, 20s);
  EXPECT_FALSE(IsIconic(window));
  EXPECT_EQ(GetForegroundWindow(), window);
  EXPECT_TRUE(settings->Running());
  EXPECT_FALSE(std::filesystem::exists(Master()));
  settings->RequestClose();
  ExpectCleanEnd(*settings, 20s);
}

// The questions a first argument asks are answered in a message box, as Windows GUI programs
// answer, before the guard or any window of the plug-in's; closing the box ends the process, and no
// run has started: nothing is fetched or written.
class QuestionInAMessageBox : public EndToEnd, public testing::WithParamInterface<const char*> {};

TEST_P(QuestionInAMessageBox, IsAnsweredAndStartsNoRun) {
  LaySite();
  auto asked = Start({GetParam()}, "asked");
  // The box is there before its text is: both are waited for. 0xFFFF is the id of its text.
  HWND box = nullptr;
  wchar_t text[4096] = {};
  for (int attempt = 0; attempt < 200; ++attempt) {
    box = test::FindTopWindow(static_cast<DWORD>(asked->Id()), L"#32770");
    if (box && GetDlgItemTextW(box, 0xFFFF, text, 4096) > 0) break;
    Sleep(50);
  }
  ASSERT_NE(box, nullptr) << "no message box; " << asked->Errors();
  EXPECT_EQ(test::FindMainWindow(static_cast<DWORD>(asked->Id())), nullptr);
  const std::wstring shown = text;
  if (std::string(GetParam()) == "--version") {
    EXPECT_NE(shown.find(L"Sorvik 1.0.0.0 (Tavrel)"), std::wstring::npos);
  } else {
    EXPECT_NE(shown.find(L"Usage: sorvik.exe [/c]"), std::wstring::npos);
    EXPECT_NE(shown.find(L"\\trc.ini"), std::wstring::npos);
  }
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ExpectCleanEnd(*asked, 20s);
  EXPECT_FALSE(std::filesystem::exists(Master()));
  EXPECT_FALSE(std::filesystem::exists(Log()));
}

INSTANTIATE_TEST_SUITE_P(Arguments, QuestionInAMessageBox, testing::Values("/?", "--help", "-h", "--version"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           const std::string a = info.param;
                           return a == "/?"       ? std::string("SlashQuestionMark")
                                  : a == "-h"     ? std::string("DashH")
                                  : a == "--help" ? std::string("Help")
                                                  : std::string("Version");
                         });

// The system's own modal loops, entered as a user enters them, and the flag each shows while it
// runs.
struct TModalLoopRow {
  const char* name;
  WPARAM command;  // WM_SYSCOMMAND's: the system menu from the keyboard (Alt+Space), the move loop
  LPARAM key;
  DWORD inLoop;  // GUITHREADINFO's flag while it runs
  bool quit;     // a WM_QUIT to the thread instead of a WM_CLOSE to the window
};

void PrintTo(const TModalLoopRow& row, std::ostream* os) { *os << row.name; }

std::string PrintModalLoopRow(const testing::TestParamInfo<TModalLoopRow>& row) { return row.param.name; }

class ClosedInAModalLoop : public EndToEnd, public testing::WithParamInterface<TModalLoopRow> {};

// With the system menu open, or in the move loop of a title-bar drag, a close request ends the
// process once the loop returns, and the ticks are stored.
TEST_P(ClosedInAModalLoop, EndsTheProcessOnceTheLoopReturns) {
  const TModalLoopRow& row = GetParam();
  WriteTicks({kComputers, kNovels});
  auto settings = Start({"/c"}, "settings");
  HWND window = MainWindowOf(*settings);
  ASSERT_NE(window, nullptr) << settings->Errors();
  for (auto deadline = std::chrono::steady_clock::now() + kRunLimit;
       Cp932Lines(Log()).empty() && std::chrono::steady_clock::now() < deadline;)
    std::this_thread::sleep_for(20ms);
  const DWORD thread = GetWindowThreadProcessId(window, nullptr);
  ASSERT_TRUE(PostMessageW(window, WM_SYSCOMMAND, row.command, row.key));
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  for (auto deadline = std::chrono::steady_clock::now() + 10s;
       !(GetGUIThreadInfo(thread, &info) && (info.flags & row.inLoop)) && std::chrono::steady_clock::now() < deadline;)
    std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(info.flags & row.inLoop) << "the loop never began";

  if (row.quit) {
    ASSERT_TRUE(PostThreadMessageW(thread, WM_QUIT, 0, 0));
  } else {
    ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
  }
  ExpectCleanEnd(*settings, 20s);
  EXPECT_EQ(IniSection(TrcIni(), "Setting"), Ticks({kComputers, kNovels}));
  EXPECT_THAT(Cp932Lines(Log()), testing::ElementsAre(StartLine(), "Version 1.0.0.0", EndLine()));
}

INSTANTIATE_TEST_SUITE_P(Loops, ClosedInAModalLoop,
                         testing::Values(TModalLoopRow{"SystemMenuClose", SC_KEYMENU, ' ', GUI_INMENUMODE, false},
                                         TModalLoopRow{"SystemMenuQuit", SC_KEYMENU, ' ', GUI_INMENUMODE, true},
                                         TModalLoopRow{"MoveLoopClose", SC_MOVE, 0, GUI_INMOVESIZE, false},
                                         TModalLoopRow{"MoveLoopQuit", SC_MOVE, 0, GUI_INMOVESIZE, true}),
                         PrintModalLoopRow);

// Closed by its host each time, the window comes back at the same outer place: the placement
// record keeps the frame, so nothing creeps from start to start.
TEST_F(EndToEnd, ThePlacementSurvivesRestartsWithoutCreeping) {
  test::ForgetPlacement();
  LaySite();
  std::vector<std::string> places;
  for (int start = 0; start < 3; ++start) {
    auto settings = Start({"/c"}, "settings-" + std::to_string(start));
    // This start's own start block: the first activation has run.
    const auto started = [&] {
      const std::vector<std::string> log = Cp932Lines(Log());
      return std::count(log.begin(), log.end(), "Version 1.0.0.0") == start + 1;
    };
    for (auto deadline = std::chrono::steady_clock::now() + kRunLimit;
         !started() && settings->Running() && std::chrono::steady_clock::now() < deadline;)
      std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(started()) << settings->Errors();
    HWND window = MainWindowOf(*settings);
    ASSERT_NE(window, nullptr);
    RECT r;
    GetWindowRect(window, &r);
    places.push_back(std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) +
                     "x" + std::to_string(r.bottom - r.top));
    settings->RequestClose();
    ExpectCleanEnd(*settings, 20s);
    EXPECT_EQ(test::PlacementValue(L"NormPos"), "168,102,536,339") << start;
  }
  EXPECT_THAT(places, testing::Each(std::string("168,102 368x237")));
}

}  // namespace
}  // namespace sorvik
