// The Linux executable's own end-to-end cases: a plug-in folder holding a link, and the questions
// the command line answers without a window.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "e2e_fixture.h"

namespace sorvik {
namespace e2e {

std::vector<TEndWay> EndWays() {
  return {{"Sigterm", [](TChildProcess& child) { child.RequestClose(); }}};
}

}  // namespace e2e
namespace {

// The suite's copies of the program show their windows off screen also when the suite is run
// straight from a terminal, where ctest's QT_QPA_PLATFORM is not set; a value given is kept.
class TOffscreenChildren : public testing::Environment {
 public:
  void SetUp() override { setenv("QT_QPA_PLATFORM", "offscreen", 0); }
};
[[maybe_unused]] testing::Environment* const kOffscreenChildren =
    testing::AddGlobalTestEnvironment(new TOffscreenChildren);

using namespace e2e;
using testing::ElementsAreArray;

TEST_F(EndToEnd, APluginFolderHoldingALinkToTheProgramGetsTheHostsFiles) {
  // The program lies elsewhere; the plug-in folder holds only a link to it, and the host names no
  // data folder, so the log goes to the folder above the plug-in's too.
  const std::filesystem::path installed = test::MakeDir("installed") / "sorvik";
  std::filesystem::rename(Program(), installed);
  std::filesystem::create_symlink(installed, Program());
  WriteIni(host_ / "Quirvo.ini", {"[TSetup]", "TimeOut_Text=10", "CheckEdited_Checked=True"});
  LaySite();
  WriteTicks({kComputers, kNovels});
  Harvest("harvest");

  EXPECT_THAT(Cp932Lines(Master()), ElementsAreArray(ExpectedMaster()));
  EXPECT_THAT(Cp932Lines(host_ / "Quirvo.log"), ElementsAreArray(RunBlock(CategoryLines({kComputers, kNovels}))));
  EXPECT_FALSE(std::filesystem::exists(installed.parent_path().parent_path() / "QuirvoMas.csv"));
  EXPECT_FALSE(std::filesystem::exists(installed.parent_path().parent_path() / "Quirvo.log"));
}

// Copies that the guard cannot see (another network namespace has other abstract sockets) or that
// carry a variable that once switched the guard: the data folder's lock keeps them out, each ends
// at once and says why, and the master file is one run's.
TEST_F(EndToEnd, CopiesPastTheGuardStillFindTheDataFolderTaken) {
  LayHeldDetailSiteWithTwoTicks();

  auto first = Start({}, "first");
  ASSERT_TRUE(WaitUntilDetailHeld(*first)) << first->Errors();
  // A user other than root may make a network namespace only inside a user namespace of its own.
  std::vector<std::string> unshareArgs{"-n", Program().string()};
  if (geteuid() != 0) unshareArgs.insert(unshareArgs.begin(), "--map-current-user");
  auto namespaced =
      std::make_unique<TChildProcess>("/usr/bin/unshare", unshareArgs, Plugin(), test::TestDir() / "namespaced");
  ExpectCleanEnd(*namespaced, 20s);
  setenv("SORVIK_TEST_GUARD_NAMESPACE", "another", 1);
  auto variable = Start({}, "variable");
  unsetenv("SORVIK_TEST_GUARD_NAMESPACE");
  ExpectCleanEnd(*variable, 20s);
  EXPECT_TRUE(first->Running()) << "the other copies should have ended while the first was still fetching";
  ReleaseDetail();
  ExpectCleanEnd(*first, kRunLimit);

  EXPECT_THAT(namespaced->Errors(), testing::HasSubstr("は別の Sorvik が実行中です"));
  EXPECT_THAT(Cp932Lines(Master()), ElementsAreArray(ExpectedMaster()));
  EXPECT_THAT(Cp932Lines(Log()), ElementsAreArray(RunBlock(CategoryLines({kComputers, kNovels}))));
}

// Under a file size limit that falls inside the first line to be appended, the write fails
// instead of ending the process mid-line: the partial line is taken back, the run ends with its
// failure line, and a later run without the limit appends the issue whole after the host's lines.
TEST_F(EndToEnd, AFileSizeLimitInsideALineLeavesNoPartOfIt) {
  LaySite();
  WriteTicks({kComputers, kNovels});
  std::string hostLines;
  while (hostLines.size() < 8000) hostLines += "\"host\",\"line\"\r\n";
  test::WriteBytes(Master(), hostLines);

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = hostLines.size() + 100;  // above every other file the run writes
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  auto run = Start({}, "limited");  // the child takes the limit with it
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  // The master file could not take the books: the window stays up with the reason until closed.
  ASSERT_TRUE(WaitForLogLine("Quirvo.log: 図書館流通センター失敗. (C.ERROR)", *run)) << run->Errors();
  EXPECT_TRUE(run->Running());
  run->RequestClose();
  ExpectCleanEnd(*run, kRunLimit);
  EXPECT_EQ(test::ReadBytes(Master()), hostLines);

  Harvest("unlimited");
  std::string uninterrupted = hostLines;
  for (const std::string& line : ExpectedMaster()) uninterrupted += Utf8ToCp932(line) + "\r\n";
  EXPECT_EQ(test::ReadBytes(Master()), uninterrupted);
}

// -- information requests

// Every file below the test's private root (host folder, HOME, XDG folders, TMPDIR) with its type,
// size and modification time; `skip` is left out.
std::map<std::string, std::string> FilesBelow(const std::filesystem::path& root, const std::filesystem::path& skip) {
  std::map<std::string, std::string> files;
  for (auto it = std::filesystem::recursive_directory_iterator(root); it != std::filesystem::end(it); ++it) {
    if (it->path() == skip) {
      it.disable_recursion_pending();
      continue;
    }
    const auto status = it->symlink_status();
    std::string state = std::to_string(static_cast<int>(status.type()));
    if (status.type() == std::filesystem::file_type::regular) {
      state += " " + std::to_string(it->file_size()) + " " +
               std::to_string(it->last_write_time().time_since_epoch().count());
    }
    files[it->path().string()] = state;
  }
  return files;
}

// Takes the variables away for its lifetime, so that a child started meanwhile has no display.
class TWithoutVariables {
 public:
  explicit TWithoutVariables(std::vector<std::string> names) : names_(std::move(names)) {
    for (const std::string& name : names_) {
      const char* value = std::getenv(name.c_str());
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name.c_str());
    }
  }
  ~TWithoutVariables() {
    for (std::size_t i = 0; i < names_.size(); ++i)
      if (saved_[i]) setenv(names_[i].c_str(), saved_[i]->c_str(), 1);
  }

 private:
  std::vector<std::string> names_;
  std::vector<std::optional<std::string>> saved_;
};

// Started from a plain shell (cron, su) without the session's runtime folder, a harvest does its
// work and tells the user nothing about that folder, which Qt makes up for itself.
TEST_F(EndToEnd, AHarvestFromAPlainShellSaysNothingOfTheRuntimeFolder) {
  LaySite();
  WriteTicks({kComputers, kNovels});
  std::unique_ptr<TChildProcess> run;
  {
    TWithoutVariables plainShell({"XDG_RUNTIME_DIR"});
    run = Start({}, "plain");
  }
  ExpectCleanEnd(*run, kRunLimit);
  EXPECT_THAT(Cp932Lines(Master()), ElementsAreArray(ExpectedMaster()));
  EXPECT_THAT(run->Errors(), testing::Not(testing::HasSubstr("XDG_RUNTIME_DIR")));
}

// A second start of this user while a copy runs ends at once, as ever, and says so on standard
// error; the running copy is left alone (its window is asked to come to the front).
TEST_F(EndToEnd, ASecondStartSaysAnotherSorvikRunsAndLeavesThatOneAlone) {
  LaySite();
  auto settings = Start({"/c"}, "settings");
  ASSERT_TRUE(WaitForLogLine("Version 1.0.0.0", *settings)) << settings->Errors();
  const std::string master = std::filesystem::exists(Master()) ? test::ReadBytes(Master()) : "";
  auto second = Start({}, "second");
  ExpectCleanEnd(*second, 20s);
  EXPECT_EQ(second->Errors(), "sorvik: 実行しません: 別の Sorvik が実行中です (そのウィンドウを前面に出します)\n");
  EXPECT_TRUE(settings->Running());
  EXPECT_EQ(std::filesystem::exists(Master()) ? test::ReadBytes(Master()) : "", master);
  settings->RequestClose();
  ExpectCleanEnd(*settings, 20s);
}

// Host settings that are missing or cannot be read name no data folder: a harvest says why, on
// standard error too, and writes nothing anywhere: no lock, no log, no ini, no master file, in the
// host's folder or beside the program.
struct NoHostSettingsRow {
  const char* name;
  bool tooLarge;  // else missing
  const char* said;
  friend void PrintTo(const NoHostSettingsRow& r, std::ostream* os) { *os << r.name; }
};

class EndToEndNoHostSettings : public EndToEnd, public testing::WithParamInterface<NoHostSettingsRow> {};

TEST_P(EndToEndNoHostSettings, AHarvestSaysWhyAndWritesNothingAnywhere) {
  LaySite();
  if (GetParam().tooLarge) {
    test::WriteBytes(host_ / "Quirvo.ini", "[TSetup]\r\n;" + std::string(2 * 1024 * 1024, 'x') + "\r\n");
  } else {
    std::filesystem::remove(host_ / "Quirvo.ini");
  }
  std::filesystem::remove_all(host_ / "data");
  const std::filesystem::path output = test::MakeDir("no-host-output");
  const auto before = FilesBelow(host_, output);
  auto run = Start({}, "run");
  bool said = false;
  for (auto deadline = std::chrono::steady_clock::now() + 20s; !said && std::chrono::steady_clock::now() < deadline;) {
    said = run->Errors().find(GetParam().said) != std::string::npos;
    if (!said) std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(said) << run->Errors();
  EXPECT_TRUE(run->Running()) << "the window stays up for the reason to be read";
  run->RequestClose();
  ExpectCleanEnd(*run, 20s);
  EXPECT_EQ(FilesBelow(host_, output), before);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, EndToEndNoHostSettings,
    testing::Values(NoHostSettingsRow{"Missing", false, "Quirvo の設定ファイルがないため実行しません (sorvik は"},
                    NoHostSettingsRow{"PastTheBound", true, "設定を読めないため実行しません: "}),
    [](const testing::TestParamInfo<NoHostSettingsRow>& info) { return std::string(info.param.name); });

struct InformationRow {
  const char* name;
  const char* argument;
  std::vector<std::string> lines;  // lines the output must hold; @HOST@ is the host's folder
  friend void PrintTo(const InformationRow& r, std::ostream* os) { *os << r.name; }
};

class EndToEndInformation : public EndToEnd, public testing::WithParamInterface<InformationRow> {};

TEST_P(EndToEndInformation, PrintsAndEndsWithoutGuardDisplayOrFiles) {
  LaySite();
  // A copy in settings mode holds the single-instance guard; the question is still answered.
  auto settings = Start({"/c"}, "settings");
  ASSERT_TRUE(WaitForLogLine("Version 1.0.0.0", *settings)) << settings->Errors();
  const std::filesystem::path output = test::MakeDir("information-output");
  const std::filesystem::path root = test::TestDir().parent_path();
  const auto before = FilesBelow(root, output);

  std::optional<int> status;
  std::unique_ptr<TChildProcess> information;
  {
    TWithoutVariables noDisplay({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    information = std::make_unique<TChildProcess>(Program(), std::vector<std::string>{GetParam().argument}, Plugin(),
                                                  output / "information");
    status = information->Wait(20s);
  }
  ASSERT_TRUE(status.has_value()) << "still running after 20 s; killed";
  EXPECT_TRUE(test::EndedCleanly(*status)) << test::DescribeWaitStatus(*status) << "\n" << information->Errors();
  std::vector<std::string> lines;
  const std::string out = information->Output();
  for (std::size_t from = 0, at; (at = out.find('\n', from)) != std::string::npos; from = at + 1)
    lines.push_back(out.substr(from, at - from));
  for (const std::string& line : GetParam().lines)
    EXPECT_THAT(lines, testing::Contains(Replace(line, {{"@HOST@", host_.string()}}))) << out;
  EXPECT_EQ(information->Errors(), "");
  EXPECT_EQ(FilesBelow(root, output), before);
  EXPECT_TRUE(settings->Running()) << "the copy holding the guard must be left alone";
  settings->RequestClose();
  ExpectCleanEnd(*settings, 20s);
}

INSTANTIATE_TEST_SUITE_P(
    Argument, EndToEndInformation,
    testing::Values(InformationRow{"help",
                                   "--help",
                                   {"Usage: sorvik [/c]", "  @HOST@/Quirvo.ini", "  @HOST@/trc.ini",
                                    "  @HOST@/QuirvoMas.csv", "  <data folder>/old/sorvik.resume",
                                    "  <data folder>/old/sorvik.lock",
                                    "  sorvik /c         settings mode (\"/c\" in any letter case): the check list of "
                                    "the 40 subject"}},
                    InformationRow{"shortHelp", "-h", {"Usage: sorvik [/c]", "  @HOST@/trc.ini"}},
                    InformationRow{"windowsHelp", "/?", {"Usage: sorvik [/c]", "  @HOST@/trc.ini"}},
                    InformationRow{"version", "--version", {"Sorvik 1.0.0.0 (Tavrel)"}}),
    [](const testing::TestParamInfo<InformationRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sorvik
