// The built executable in a host folder laid out as a user has it, harvesting from the fixture
// server: the same cases, and the same bytes, on Linux and under Wine.
#include <algorithm>
#include <functional>

#include "e2e_fixture.h"

namespace sorvik {
namespace {

using namespace e2e;
using testing::ElementsAre;
using testing::ElementsAreArray;

// -- harvest mode

TEST_F(EndToEnd, FirstHarvestWritesBooksLogAndTicks) {
  LaySite();
  Harvest("harvest");

  EXPECT_THAT(Cp932Lines(Master()), ElementsAreArray(ExpectedMaster()));
  // A first start ticks every category: the 37 that the site lacks are not up yet, and the run
  // goes on. They stay due, so the issue is not done and its index not saved.
  EXPECT_THAT(Cp932Lines(Log()), ElementsAreArray(RunBlock(CategoryLines(AllCategories()))));
  EXPECT_FALSE(std::filesystem::exists(SavedIndex()));
  EXPECT_EQ(IniSection(TrcIni(), "Setting"), Ticks(AllCategories()));
  EXPECT_EQ(IniSection(TrcIni(), "Site"), (std::map<std::string, std::string>{{"Root", root_}}));
}

TEST_F(EndToEnd, NextRunFindsTheIndexUnchangedAndSkips) {
  LaySite();
  WriteTicks({kComputers, kNovels});
  Harvest("first");
  const std::string master = test::ReadBytes(Master());
  const std::string saved = test::ReadBytes(SavedIndex());
  ASSERT_EQ(saved, test::ReadBytes(ServedIndex()));

  Harvest("second");

  EXPECT_EQ(test::ReadBytes(Master()), master);
  EXPECT_EQ(test::ReadBytes(SavedIndex()), saved);
  std::vector<testing::Matcher<std::string>> log = RunBlock(CategoryLines({kComputers, kNovels}));
  for (auto& m : RunBlock({root_ + "/0007/japa/t_a.htmスキップ"})) log.push_back(m);
  EXPECT_THAT(Cp932Lines(Log()), ElementsAreArray(log));
  // A harvest stores the ticks it found.
  EXPECT_EQ(IniSection(TrcIni(), "Setting"), Ticks({kComputers, kNovels}));
}

TEST_F(EndToEnd, SecondCopyInAnotherEnvironmentEndsAtOnceAndLeavesTheRunAlone) {
  LayHeldDetailSiteWithTwoTicks();

  auto first = Start({}, "first");
  ASSERT_TRUE(WaitUntilDetailHeld(*first)) << first->Errors();
  std::unique_ptr<TChildProcess> second;
  {
    const test::TOtherSession otherSession(test::MakeDir("other-tmp"));
    second = Start({}, "second");
  }
  ExpectCleanEnd(*second, 20s);
  EXPECT_TRUE(first->Running()) << "the second copy should have ended while the first was still fetching";
  ReleaseDetail();
  ExpectCleanEnd(*first, kRunLimit);

  EXPECT_THAT(Cp932Lines(Master()), ElementsAreArray(ExpectedMaster()));
  // One run's block only: the second copy wrote no line.
  EXPECT_THAT(Cp932Lines(Log()), ElementsAreArray(RunBlock(CategoryLines({kComputers, kNovels}))));
  EXPECT_EQ(IniSection(TrcIni(), "Setting"), Ticks({kComputers, kNovels}));
}

// A run the master file refused stays up with its reason, yet has let go of the guard and of the
// data folder's lock: a start made meanwhile (a scheduler's, once the file is free again) runs
// and writes the whole issue while the first window still waits to be read.
TEST_F(EndToEnd, AWindowKeptOpenForItsReasonLetsTheNextRunGoAhead) {
  LaySite();
  WriteTicks({kComputers, kNovels});
  std::filesystem::create_directory(Master());  // a master file nobody can append to

  auto kept = Start({}, "kept");
  ASSERT_TRUE(WaitForLogLine("Quirvo.log: 図書館流通センター失敗. (C.ERROR)", *kept)) << kept->Errors();
  std::filesystem::remove(Master());
  Harvest("next");
  EXPECT_TRUE(kept->Running()) << "the refused run's window did not wait to be read";
  kept->RequestClose();
  ExpectCleanEnd(*kept, 20s);

  EXPECT_THAT(Cp932Lines(Master()), ElementsAreArray(ExpectedMaster()));
}

// Killed outright (SIGKILL, TerminateProcess) in a detail page's download, in the wait after one, and right after an
// append, then started again until a run ends by itself: the book master file is one
// uninterrupted run's, byte for byte, and the next start skips the issue.
TEST_F(EndToEndRealSpacing, KilledRunsThenOneThatEndsGiveOneUninterruptedRunsFile) {
  // The computer book's detail page is held until the first start is killed in it.
  LayHeldDetailSite();
  WriteTicks({kPhilosophy, kComputers, kNovels});

  const std::string novels = ListUrl(kNovels) + "ダウンロード";
  const auto lines = [this] { return Cp932Lines(Master()).size(); };

  // Each start is killed once its condition holds, `after` later.
  struct Kill {
    const char* name;
    std::function<bool()> reached;
    std::chrono::milliseconds after;
  };
  const Kill kills[] = {
      {"in-download", [&] { return server_->WaitUntilHeld(kDetailHold, 0ms); }, 0ms},
      {"after-append", [&] { return lines() == 1; }, 0ms},
      // The novel's detail page answered (a 404): its run is in the second after that fetch.
      {"in-wait", [&] { return Answers(kMissingDetailPath) == 1; }, 200ms},
      {"after-second-append", [&] { return lines() == 2; }, 0ms},
  };
  for (const Kill& kill : kills) {
    auto run = Start({}, kill.name);
    const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
    while (!kill.reached() && run->Running() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(kill.after);
    ASSERT_TRUE(run->Running()) << kill.name << ": the run ended before it could be killed\n" << run->Errors();
    run->Kill();
    ASSERT_TRUE(run->Wait(10s).has_value()) << kill.name;
    ReleaseDetail();
  }
  ASSERT_EQ(lines(), 2u);

  Harvest("last");
  EXPECT_THAT(Cp932Lines(Master()), ElementsAreArray(ExpectedMaster()));
  std::string uninterrupted;
  for (const std::string& line : ExpectedMaster()) uninterrupted += Utf8ToCp932(line) + "\r\n";
  EXPECT_EQ(test::ReadBytes(Master()), uninterrupted);

  Harvest("next");
  // The last two starts' blocks: the one that finished the issue, and the one that found it done.
  std::vector<testing::Matcher<std::string>> tail =
      RunBlock({"前回の続きから取得 (取得済み 2分野, 途中の分野で 1件)", novels, MissingDetailLine()});
  for (auto& m : RunBlock({root_ + "/0007/japa/t_a.htmスキップ"})) tail.push_back(m);
  const std::vector<std::string> log = Cp932Lines(Log());
  ASSERT_GE(log.size(), tail.size());
  EXPECT_THAT(std::vector<std::string>(log.end() - static_cast<std::ptrdiff_t>(tail.size()), log.end()),
              ElementsAreArray(tail));
}

// Closed as a user, a host or the system closes it (SIGTERM on Linux, WM_CLOSE on Windows) while
// a detail page is still coming in: the run stops, writes nothing more, reports the category
// still ahead as failed, stores the ticks and closes the log.
TEST_F(EndToEnd, ACloseDuringARunStopsItStoresTheTicksAndEndsTheLog) {
  LayHeldDetailSiteWithTwoTicks();
  auto run = StartRunHeldInTheDetailPage();
  ASSERT_TRUE(run);
  ASSERT_TRUE(run->Running());
  run->RequestClose();
  ExpectCleanEnd(*run, 20s);

  EXPECT_THAT(Cp932Lines(Master()), testing::IsEmpty());
  EXPECT_THAT(Cp932Lines(Log()),
              ElementsAreArray(RunBlock({ListUrl(kComputers) + "ダウンロード", ListUrl(kNovels) + "ダウンロード",
                                         ListUrl(kNovels) + "を失敗 (次の実行で取り直します)"})));
  EXPECT_EQ(IniSection(TrcIni(), "Setting"), Ticks({kComputers, kNovels}));
  // A stopped run keeps no index: the next one looks at the issue again.
  EXPECT_FALSE(std::filesystem::exists(SavedIndex()));
}

// A shortcut with another "Start in": the host's two ini files are found from the executable, as
// the book master file is, and the ones above the current folder are neither read nor written.
TEST_F(EndToEnd, StartedFromAnotherFolderTheHostsSettingsAndTicksCount) {
  LaySite();
  WriteTicks({kComputers, kNovels});
  const std::filesystem::path elsewhere = test::MakeDir("elsewhere");
  std::filesystem::create_directories(elsewhere / "start");
  WriteIni(elsewhere / "Quirvo.ini", {"[TSetup]", "DataDir_Text=" + (elsewhere / "data").string()});
  WriteIni(elsewhere / "trc.ini", {"[Site]", "Root=http://127.0.0.1:9", "[Setting]", "count=0"});
  const std::string decoyHost = test::ReadBytes(elsewhere / "Quirvo.ini");
  const std::string decoyPlugin = test::ReadBytes(elsewhere / "trc.ini");

  auto run = std::make_unique<TChildProcess>(Program(), std::vector<std::string>{}, elsewhere / "start",
                                             test::TestDir() / "elsewhere-run");
  ExpectCleanEnd(*run, kRunLimit);

  EXPECT_THAT(Cp932Lines(Master()), ElementsAreArray(ExpectedMaster()));
  EXPECT_THAT(Cp932Lines(Log()), ElementsAreArray(RunBlock(CategoryLines({kComputers, kNovels}))));
  EXPECT_EQ(IniSection(TrcIni(), "Setting"), Ticks({kComputers, kNovels}));
  EXPECT_EQ(test::ReadBytes(elsewhere / "Quirvo.ini"), decoyHost);
  EXPECT_EQ(test::ReadBytes(elsewhere / "trc.ini"), decoyPlugin);
  EXPECT_FALSE(std::filesystem::exists(elsewhere / "data"));
}

// Ended from outside at each moment of a book, then started again: the book master file is one
// uninterrupted run's, byte for byte. (A list page fetch and a pause are cut the same ways in the
// harvest's own tests; from outside they cannot be met at a known moment.)
enum class Moment { DetailFetch, Wait, AfterAppend };

struct EndRow {
  std::string name;
  TEndWay way;
  Moment moment;
  friend void PrintTo(const EndRow& r, std::ostream* os) { *os << r.name; }
};

class EndedFromOutside : public EndToEnd, public testing::WithParamInterface<EndRow> {
 protected:
  // Ended inside the second after a book, or in the moment after an append before the next book
  // is asked for: only the shipped second makes those moments long enough to meet from outside.
  EndedFromOutside() { realSpacing_ = GetParam().moment != Moment::DetailFetch; }
};

TEST_P(EndedFromOutside, ThenANormalRunGivesOneUninterruptedRunsFile) {
  const EndRow& row = GetParam();
  if (row.moment == Moment::DetailFetch) {
    LayHeldDetailSite();
  } else {
    LaySite();
  }
  WriteTicks({kPhilosophy, kComputers, kNovels});

  auto run = Start({}, "cut");
  switch (row.moment) {
    case Moment::DetailFetch:
      ASSERT_TRUE(WaitUntilDetailHeld(*run)) << run->Errors();
      break;
    case Moment::Wait:
      // Once the server has sent the detail page whole, the run is in the second after it: a
      // fifth of it later is well inside that second.
      ASSERT_TRUE(server_->WaitUntilAnswered(kComputerDetailPath, kRunLimit)) << run->Errors();
      std::this_thread::sleep_for(200ms);
      break;
    case Moment::AfterAppend:
      for (auto deadline = std::chrono::steady_clock::now() + kRunLimit;
           Cp932Lines(Master()).empty() && run->Running() && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(5ms);
      break;
  }
  ASSERT_TRUE(run->Running()) << "the run ended before it could be ended\n" << run->Errors();
  row.way.end(*run);
  ASSERT_TRUE(run->Wait(20s).has_value());
  EXPECT_EQ(IniSection(TrcIni(), "Setting"), Ticks({kPhilosophy, kComputers, kNovels}));

  ReleaseDetail();
  Harvest("again");
  std::string uninterrupted;
  for (const std::string& line : ExpectedMaster()) uninterrupted += Utf8ToCp932(line) + "\r\n";
  EXPECT_EQ(test::ReadBytes(Master()), uninterrupted);
}

std::vector<EndRow> EndRows() {
  const std::pair<Moment, const char*> moments[] = {{Moment::DetailFetch, "InADetailFetch"},
                                                    {Moment::Wait, "InTheWaitAfterIt"},
                                                    {Moment::AfterAppend, "AfterAnAppend"}};
  std::vector<EndRow> rows;
  for (const TEndWay& way : EndWays())
    for (const auto& [moment, name] : moments) rows.push_back(EndRow{std::string(way.name) + name, way, moment});
  return rows;
}

INSTANTIATE_TEST_SUITE_P(WaysAndMoments, EndedFromOutside, testing::ValuesIn(EndRows()),
                         [](const testing::TestParamInfo<EndRow>& info) { return info.param.name; });

TEST_F(EndToEnd, AnyOtherFirstArgumentStillHarvests) {
  LaySite();
  WriteTicks({kComputers, kNovels});
  auto run = Start({"--HELP"}, "harvest");
  ExpectCleanEnd(*run, kRunLimit);
  EXPECT_THAT(Cp932Lines(Master()), ElementsAreArray(ExpectedMaster()));
}

// -- settings mode

struct SettingsRow {
  const char* name;
  const char* argument;
  friend void PrintTo(const SettingsRow& r, std::ostream* os) { *os << r.name; }
};

class EndToEndSettings : public EndToEnd, public testing::WithParamInterface<SettingsRow> {};

TEST_P(EndToEndSettings, OpensSettingsAndStoresTheTicksOnClose) {
  LaySite();
  WriteIni(TrcIni(),
           {"[Site]", "Root=" + root_, "[Setting]", "count=3", "Checked0=True", "Checked1=False", "Checked2=True"});

  auto settings = Start({GetParam().argument}, "settings");
  // The start line is written by the first activation; the window then waits for the user.
  ASSERT_TRUE(WaitForLogLine("Version 1.0.0.0", *settings)) << settings->Errors();
  ASSERT_TRUE(settings->Running()) << "settings mode must stay open";
  settings->RequestClose();
  ExpectCleanEnd(*settings, 20s);

  std::map<std::string, std::string> ticks = Ticks(AllCategories());
  ticks["Checked1"] = "False";
  EXPECT_EQ(IniSection(TrcIni(), "Setting"), ticks);
  EXPECT_EQ(IniSection(TrcIni(), "Site"), (std::map<std::string, std::string>{{"Root", root_}}));
  EXPECT_EQ(IniSection(TrcIni(), "TFormDLL")["PageControl1_ActivePage"], "TabSheet2");
  // No run: no banner, no book.
  EXPECT_THAT(Cp932Lines(Log()), ElementsAre(StartLine(), "Version 1.0.0.0", EndLine()));
  EXPECT_FALSE(std::filesystem::exists(Master()));
}

INSTANTIATE_TEST_SUITE_P(Argument, EndToEndSettings,
                         testing::Values(SettingsRow{"lower_case", "/c"}, SettingsRow{"upper_case", "/C"}),
                         [](const testing::TestParamInfo<SettingsRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sorvik
