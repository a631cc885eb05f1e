// The built executable in a host folder laid out as a user has it, harvesting from the fixture server.
#include <gmock/gmock.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "fixture_server_process.h"
#include "support/cp932.h"
#include "test_env.h"

namespace sorvik {
namespace {

using namespace std::chrono_literals;
using test::Sj;
using test::TChildProcess;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::MatchesRegex;

constexpr auto kRunLimit = 60s;  // a harvest of the test site takes a few seconds; past this it hangs

// The codes of the 40 categories in check-list order: the run asks for their list pages in this order.
const char* const kCodes[40] = {"10", "11", "14", "15", "19", "20", "30", "31", "32", "33", "34", "35", "36", "37",
                                "40", "41", "45", "46", "47", "0",  "1",  "50", "51", "52", "55", "56", "60", "70",
                                "71", "72", "77", "80", "90", "91", "92", "93", "98", "99", "8",  "9"};
constexpr int kPhilosophy = 0;  // code "10": a list page without a book
constexpr int kComputers = 19;  // code "0"
constexpr int kNovels = 32;     // code "90"

const char* const kStartLine = "--- START ---\t[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}";
const char* const kEndLine = "--- END ---\t[0-9]{4}-[0-9]{2}-[0-9]{2}\t.+";

// What the site's three books become: the computer book from its detail page, the 文庫 with the
// kind code of its series, the last one from its list line alone because its detail page is missing.
const char* const kMasterLines[] = {
    R"("4812244072","やさしいC++入門　C++20対応","ヤサシイ シープラスプラス ニュウモン","高村誠","タカムラ　マコト",)"
    R"("やさしいC++入門　","技報舎",2800,0,コンピュータ・電子工学,007.64,@DATE@,398,24,)"
    R"("変数と関数から始めて、クラスとテンプレートまでを例題とともに学ぶ。","@ROOT@/0007/japa/detail/4812244072.htm@SLOW@")",
    R"("4339018724","月影の剣客　書き下ろし長編時代小説","ツキカゲ ノ ケンカク","朝倉宗一郎","アサクラ　ソウイチロウ",)"
    R"("月影の剣客　星雲堂時代小説文庫","星雲堂",680,193,小説,913.6,@DATE@,342,15,)"
    R"("江戸深川の裏長屋に住む浪人が、辻斬りに襲われた商家の娘を助けたことから藩の陰謀に巻き込まれていく。",)"
    R"("@ROOT@/0007/japa/detail/4339018724.htm")",
    R"("4884022718","白い坂道の記憶","","早瀬みのり","","書き下ろし長編","青葉書房",1800,0,小説,913.6,@DATE@,0,0,"",)"
    R"("@ROOT@/0007/japa/detail/4884022718.htm")",
};

std::string Replace(std::string text, const std::map<std::string, std::string>& values) {
  for (const auto& [key, value] : values) {
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
      text.replace(at, key.size(), value);
  }
  return text;
}

// A code page 932 file as lines of UTF-8 (for readable failures); each line must end in CR LF.
std::vector<std::string> Cp932Lines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  if (!std::filesystem::exists(file)) return lines;
  const std::string bytes = test::ReadBytes(file);
  std::size_t from = 0;
  for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", from)) {
    lines.push_back(Cp932ToUtf8(std::string_view(bytes).substr(from, at - from)));
    from = at + 2;
  }
  if (from < bytes.size()) lines.push_back("<no CR LF> " + Cp932ToUtf8(bytes.substr(from)));
  return lines;
}

// The entries of one section of an ini file, as written (keys in their letter case).
std::map<std::string, std::string> IniSection(const std::filesystem::path& file, const std::string& section) {
  std::map<std::string, std::string> entries;
  bool inside = false;
  for (const std::string& line : Cp932Lines(file)) {
    if (!line.empty() && line.front() == '[') {
      inside = line == "[" + section + "]";
    } else if (inside && line.find('=') != std::string::npos) {
      entries[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    }
  }
  return entries;
}

std::map<std::string, std::string> Ticks(const std::vector<int>& ticked) {
  std::map<std::string, std::string> entries{{"count", "40"}};
  for (int i = 0; i < 40; ++i) entries["Checked" + std::to_string(i)] = "False";
  for (int i : ticked) entries["Checked" + std::to_string(i)] = "True";
  return entries;
}

std::vector<int> AllCategories() {
  std::vector<int> all;
  for (int i = 0; i < 40; ++i) all.push_back(i);
  return all;
}

class EndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    const char* exe = std::getenv("SORVIK_EXE");
    exe_ = exe && *exe ? exe : SORVIK_EXE_DEFAULT;
    ASSERT_TRUE(std::filesystem::exists(exe_)) << "SORVIK_EXE: " << exe_;
    site_ = test::MakeDir("site");
    server_ = std::make_unique<fixture::FixtureServerProcess>(site_);
    root_ = server_->Origin();

    // The host's folder with its settings and data folder, the plug-in one level below it.
    host_ = test::MakeDir("host");
    std::filesystem::create_directories(host_ / "data");
    std::filesystem::create_directories(host_ / "plugin");
    // A copy, as a user installs it: the plug-in finds the host's files next to its own executable.
    std::filesystem::copy_file(exe_, Plugin() / "sorvik");
    WriteIni(host_ / "Quirvo.ini", {"[TSetup]", "DataDir_Text=" + (host_ / "data").string(), "TimeOut_Text=10",
                                    "CheckEdited_Checked=True", "UseProxy_Checked=False"});
    WriteIni(TrcIni(), {"[Site]", "Root=" + root_});

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::chrono::year_month_day heading{std::chrono::year(local.tm_year + 1900),
                                              std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                                              std::chrono::day(static_cast<unsigned>(local.tm_mday))};
    month_ = std::to_string(static_cast<unsigned>(heading.month()));
    day_ = std::to_string(static_cast<unsigned>(heading.day()));
    // Every book line carries the release day less six days. The heading names today's month, so
    // the year is this year however close to midnight or new year the run starts.
    const std::chrono::year_month_day release{std::chrono::sys_days(heading) - std::chrono::days(6)};
    char date[16];
    std::snprintf(date, sizeof date, "%04d%02u%02u", static_cast<int>(release.year()),
                  static_cast<unsigned>(release.month()), static_cast<unsigned>(release.day()));
    date_ = date;
  }

  std::filesystem::path Plugin() const { return host_ / "plugin"; }
  std::filesystem::path TrcIni() const { return host_ / "trc.ini"; }
  std::filesystem::path Log() const { return host_ / "data" / "Quirvo.log"; }
  std::filesystem::path Master() const { return host_ / "QuirvoMas.csv"; }
  std::filesystem::path SavedIndex() const { return host_ / "data" / "old" / "sorvik.html"; }
  std::filesystem::path ServedIndex() const { return site_ / "trc-japa" / "shinkan.htm"; }

  // Ini files as Windows writes them: CR LF, code page 932.
  static void WriteIni(const std::filesystem::path& file, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    test::WriteBytes(file, Sj(text));
  }
  void WriteTicks(const std::vector<int>& ticked) {
    std::vector<std::string> lines{"[Site]", "Root=" + root_, "[Setting]"};
    for (const auto& [key, value] : Ticks(ticked)) lines.push_back(key + "=" + value);
    WriteIni(TrcIni(), lines);
  }

  // The test site in code page 932, with this server's address; `slow` is appended to the one
  // detail address that a test may make trickle.
  void LaySite(const std::string& slow = "") {
    slow_ = slow;
    const std::filesystem::path from = test::SourceDir() / "tests" / "shell" / "e2e_site";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(from)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".utf8") continue;
      std::filesystem::path to = site_ / std::filesystem::relative(entry.path(), from);
      to.replace_extension();
      std::filesystem::create_directories(to.parent_path());
      test::WriteBytes(to, Sj(Replace(test::ReadBytes(entry.path()),
                                      {{"@ROOT@", root_}, {"@SLOW@", slow}, {"@MONTH@", month_}, {"@DAY@", day_}})));
    }
  }

  std::unique_ptr<TChildProcess> Start(const std::vector<std::string>& args, const std::string& name) {
    return std::make_unique<TChildProcess>(Plugin() / "sorvik", args, Plugin(), test::TestDir() / name);
  }
  static void ExpectCleanEnd(TChildProcess& child, std::chrono::seconds limit) {
    const std::optional<int> status = child.Wait(limit);
    ASSERT_TRUE(status.has_value()) << "still running after " << limit.count() << " s; killed\n" << child.Errors();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << test::DescribeWaitStatus(*status) << "\n"
                                                                 << child.Errors();
  }
  void Harvest(const std::string& name) {
    auto run = Start({}, name);
    ExpectCleanEnd(*run, kRunLimit);
  }

  // Polls the log until a line equal to `line` (UTF-8) is there.
  bool WaitForLogLine(const std::string& line, TChildProcess& child) {
    for (auto deadline = std::chrono::steady_clock::now() + kRunLimit; std::chrono::steady_clock::now() < deadline;) {
      for (const std::string& l : Cp932Lines(Log()))
        if (l == line) return true;
      if (!child.Running()) return false;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  std::string ListUrl(int category) const { return root_ + "/0007/japa/j_" + kCodes[category] + ".htm"; }

  std::vector<std::string> ExpectedMaster() const {
    std::vector<std::string> lines;
    for (const char* line : kMasterLines)
      lines.push_back(Replace(line, {{"@ROOT@", root_}, {"@SLOW@", slow_}, {"@DATE@", date_}}));
    return lines;
  }
  // One run's block of the log: start, version, banner, `body`, end.
  static std::vector<testing::Matcher<std::string>> RunBlock(const std::vector<std::string>& body) {
    std::vector<testing::Matcher<std::string>> block{MatchesRegex(kStartLine), "Version 1.0.0.0", "*** Sorvik DLL ***"};
    for (const std::string& line : body) block.push_back(line);
    block.push_back(MatchesRegex(kEndLine));
    return block;
  }
  std::vector<std::string> CategoryLines(const std::vector<int>& ticked) const {
    std::vector<std::string> lines;
    for (int i : ticked) {
      lines.push_back(ListUrl(i) + "ダウンロード");
      if (i != kPhilosophy && i != kComputers && i != kNovels) lines.push_back(ListUrl(i) + "を失敗");
      // The novel whose detail page the site lacks is written from its list line.
      if (i == kNovels)
        lines.push_back(root_ + "/0007/japa/detail/4884022718.htmの詳細ページを失敗、一覧の行から書き込みます");
    }
    return lines;
  }

  std::filesystem::path exe_;
  std::filesystem::path site_;
  std::filesystem::path host_;
  std::unique_ptr<fixture::FixtureServerProcess> server_;
  std::string root_;
  std::string slow_;
  std::string month_;
  std::string day_;
  std::string date_;
};

// -- harvest mode

TEST_F(EndToEnd, FirstHarvestWritesBooksLogSavedIndexAndTicks) {
  LaySite();
  Harvest("harvest");

  EXPECT_THAT(Cp932Lines(Master()), ElementsAreArray(ExpectedMaster()));
  // A first start ticks every category: the 37 that the site lacks fail, and the run goes on.
  EXPECT_THAT(Cp932Lines(Log()), ElementsAreArray(RunBlock(CategoryLines(AllCategories()))));
  ASSERT_TRUE(std::filesystem::exists(SavedIndex()));
  EXPECT_EQ(test::ReadBytes(SavedIndex()), test::ReadBytes(ServedIndex()));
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
  // The computer book's detail page trickles in about sixteen pieces, a quarter second apart.
  LaySite();
  const auto detail = site_ / "0007" / "japa" / "detail" / "4812244072.htm";
  const auto piece = std::max<std::uintmax_t>(1, std::filesystem::file_size(detail) / 16);
  LaySite("?chunk-every=250&chunk-size=" + std::to_string(piece));
  WriteTicks({kComputers, kNovels});

  auto first = Start({}, "first");
  ASSERT_TRUE(WaitForLogLine(ListUrl(kComputers) + "ダウンロード", *first)) << first->Errors();
  // Started as from cron or su: no runtime folder, another temporary folder.
  const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string tmp = std::getenv("TMPDIR");
  unsetenv("XDG_RUNTIME_DIR");
  setenv("TMPDIR", test::MakeDir("other-tmp").c_str(), 1);
  auto second = Start({}, "second");
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("TMPDIR", tmp.c_str(), 1);
  ExpectCleanEnd(*second, 20s);
  EXPECT_TRUE(first->Running()) << "the second copy should have ended while the first was still fetching";
  ExpectCleanEnd(*first, kRunLimit);

  EXPECT_THAT(Cp932Lines(Master()), ElementsAreArray(ExpectedMaster()));
  // One run's block only: the second copy wrote no line.
  EXPECT_THAT(Cp932Lines(Log()), ElementsAreArray(RunBlock(CategoryLines({kComputers, kNovels}))));
  EXPECT_EQ(IniSection(TrcIni(), "Setting"), Ticks({kComputers, kNovels}));
}

// Killed with SIGKILL in a detail page's download, in the wait after one, and right after an
// append, then started again until a run ends by itself: the book master file is one
// uninterrupted run's, byte for byte, and the next start skips the issue.
TEST_F(EndToEnd, KilledRunsThenOneThatEndsGiveOneUninterruptedRunsFile) {
  // The computer book's detail page trickles in eight pieces a quarter second apart.
  LaySite();
  const auto detail = site_ / "0007" / "japa" / "detail" / "4812244072.htm";
  const auto piece = std::max<std::uintmax_t>(1, std::filesystem::file_size(detail) / 8);
  LaySite("?chunk-every=250&chunk-size=" + std::to_string(piece));
  WriteTicks({kPhilosophy, kComputers, kNovels});

  const std::string computers = ListUrl(kComputers) + "ダウンロード";
  const std::string novels = ListUrl(kNovels) + "ダウンロード";
  const auto seen = [this](const std::string& line) {
    const std::vector<std::string> log = Cp932Lines(Log());
    return static_cast<int>(std::count(log.begin(), log.end(), line));
  };
  const auto lines = [this] { return Cp932Lines(Master()).size(); };

  // Each start is killed once its condition holds, `after` later.
  struct Kill {
    const char* name;
    std::function<bool()> reached;
    std::chrono::milliseconds after;
  };
  const Kill kills[] = {
      {"in-download", [&] { return seen(computers) == 1; }, 400ms},
      {"after-append", [&] { return lines() == 1; }, 0ms},
      {"in-wait", [&] { return seen(novels) == 1; }, 400ms},
      {"after-second-append", [&] { return lines() == 2; }, 0ms},
  };
  for (const Kill& kill : kills) {
    auto run = Start({}, kill.name);
    const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
    while (!kill.reached() && run->Running() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(kill.after);
    ASSERT_TRUE(run->Running()) << kill.name << ": the run ended before it could be killed\n" << run->Errors();
    run->Signal(SIGKILL);
    ASSERT_TRUE(run->Wait(10s).has_value()) << kill.name;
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
      RunBlock({"前回の続きから取得 (取得済み 2分野, 途中の分野で 1件)", novels,
                root_ + "/0007/japa/detail/4884022718.htmの詳細ページを失敗、一覧の行から書き込みます"});
  for (auto& m : RunBlock({root_ + "/0007/japa/t_a.htmスキップ"})) tail.push_back(m);
  const std::vector<std::string> log = Cp932Lines(Log());
  ASSERT_GE(log.size(), tail.size());
  EXPECT_THAT(std::vector<std::string>(log.end() - static_cast<std::ptrdiff_t>(tail.size()), log.end()),
              ElementsAreArray(tail));
}

TEST_F(EndToEnd, APluginFolderHoldingALinkToTheProgramGetsTheHostsFiles) {
  // The program lies elsewhere; the plug-in folder holds only a link to it, and the host names no
  // data folder, so the log goes to the folder above the plug-in's too.
  const std::filesystem::path installed = test::MakeDir("installed") / "sorvik";
  std::filesystem::rename(Plugin() / "sorvik", installed);
  std::filesystem::create_symlink(installed, Plugin() / "sorvik");
  WriteIni(host_ / "Quirvo.ini", {"[TSetup]", "TimeOut_Text=10", "CheckEdited_Checked=True"});
  LaySite();
  WriteTicks({kComputers, kNovels});
  Harvest("harvest");

  EXPECT_THAT(Cp932Lines(Master()), ElementsAreArray(ExpectedMaster()));
  EXPECT_THAT(Cp932Lines(host_ / "Quirvo.log"), ElementsAreArray(RunBlock(CategoryLines({kComputers, kNovels}))));
  EXPECT_FALSE(std::filesystem::exists(installed.parent_path().parent_path() / "QuirvoMas.csv"));
  EXPECT_FALSE(std::filesystem::exists(installed.parent_path().parent_path() / "Quirvo.log"));
}

TEST_F(EndToEnd, AnyOtherFirstArgumentStillHarvests) {
  LaySite();
  WriteTicks({kComputers, kNovels});
  auto run = Start({"--HELP"}, "harvest");
  ExpectCleanEnd(*run, kRunLimit);
  EXPECT_THAT(Cp932Lines(Master()), ElementsAreArray(ExpectedMaster()));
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

struct InformationRow {
  const char* name;
  const char* argument;
  std::vector<std::string> lines;  // lines the output must hold; @PLUGIN@ is the plug-in folder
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
    information = std::make_unique<TChildProcess>(Plugin() / "sorvik", std::vector<std::string>{GetParam().argument},
                                                  Plugin(), output / "information");
    status = information->Wait(20s);
  }
  ASSERT_TRUE(status.has_value()) << "still running after 20 s; killed";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << test::DescribeWaitStatus(*status) << "\n"
                                                               << information->Errors();
  std::vector<std::string> lines;
  const std::string out = information->Output();
  for (std::size_t from = 0, at; (at = out.find('\n', from)) != std::string::npos; from = at + 1)
    lines.push_back(out.substr(from, at - from));
  for (const std::string& line : GetParam().lines)
    EXPECT_THAT(lines, testing::Contains(Replace(line, {{"@PLUGIN@", Plugin().string()}}))) << out;
  EXPECT_EQ(information->Errors(), "");
  EXPECT_EQ(FilesBelow(root, output), before);
  EXPECT_TRUE(settings->Running()) << "the copy holding the guard must be left alone";
  settings->Signal(SIGTERM);
  ExpectCleanEnd(*settings, 20s);
}

INSTANTIATE_TEST_SUITE_P(
    Argument, EndToEndInformation,
    testing::Values(InformationRow{"help",
                                   "--help",
                                   {"Usage: sorvik [/c]", "  @PLUGIN@/../QuirvoMas.csv",
                                    "  sorvik /c         settings mode (\"/c\" in any letter case): the check list of "
                                    "the 40 subject"}},
                    InformationRow{"version", "--version", {"Sorvik 1.0.0.0 (Tavrel)"}}),
    [](const testing::TestParamInfo<InformationRow>& info) { return std::string(info.param.name); });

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
  settings->Signal(SIGTERM);
  ExpectCleanEnd(*settings, 20s);

  std::map<std::string, std::string> ticks = Ticks(AllCategories());
  ticks["Checked1"] = "False";
  EXPECT_EQ(IniSection(TrcIni(), "Setting"), ticks);
  EXPECT_EQ(IniSection(TrcIni(), "Site"), (std::map<std::string, std::string>{{"Root", root_}}));
  EXPECT_EQ(IniSection(TrcIni(), "TFormDLL")["PageControl1_ActivePage"], "TabSheet2");
  // No run: no banner, no book.
  EXPECT_THAT(Cp932Lines(Log()), ElementsAre(MatchesRegex(kStartLine), "Version 1.0.0.0", MatchesRegex(kEndLine)));
  EXPECT_FALSE(std::filesystem::exists(Master()));
}

INSTANTIATE_TEST_SUITE_P(Argument, EndToEndSettings,
                         testing::Values(SettingsRow{"lower_case", "/c"}, SettingsRow{"upper_case", "/C"}),
                         [](const testing::TestParamInfo<SettingsRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sorvik
