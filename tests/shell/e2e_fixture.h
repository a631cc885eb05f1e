// The end-to-end tests' fixture: the built executable in a host folder laid out as a user has it,
// the test site on the fixture server, and what a run must leave behind. The same on both platforms.
#pragma once

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "fixture_server_process.h"
#include "support/text/cp932.h"
#include "test_env.h"

namespace sorvik::e2e {

using namespace std::chrono_literals;
using test::Sj;
using test::TChildProcess;

constexpr auto kRunLimit = 60s;  // a harvest of the test site takes a few seconds; past this it hangs

// The codes of the 40 categories in check-list order: the run asks for their list pages in this order.
inline const char* const kCodes[40] = {"10", "11", "14", "15", "19", "20", "30", "31", "32", "33",
                                       "34", "35", "36", "37", "40", "41", "45", "46", "47", "0",
                                       "1",  "50", "51", "52", "55", "56", "60", "70", "71", "72",
                                       "77", "80", "90", "91", "92", "93", "98", "99", "8",  "9"};
constexpr int kPhilosophy = 0;  // code "10": a list page without a book
constexpr int kComputers = 19;  // code "0"
constexpr int kNovels = 32;     // code "90"

// A log's start and end lines, whatever their date and time.
testing::Matcher<std::string> StartLine();
testing::Matcher<std::string> EndLine();

// What the site's three books become: the computer book from its detail page, the 文庫 with the
// kind code of its series, the last one from its list line alone because its detail page is missing.
inline const char* const kMasterLines[] = {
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

std::string Replace(std::string text, const std::map<std::string, std::string>& values);
// A code page 932 file as lines of UTF-8 (for readable failures); each line must end in CR LF.
std::vector<std::string> Cp932Lines(const std::filesystem::path& file);
// The entries of one section of an ini file, as written (keys in their letter case).
std::map<std::string, std::string> IniSection(const std::filesystem::path& file, const std::string& section);
std::map<std::string, std::string> Ticks(const std::vector<int>& ticked);
std::vector<int> AllCategories();

// A way to end the running program from outside, as its platform has them: SIGTERM on Linux;
// WM_CLOSE and the session's end on Windows. Defined with each platform's own cases.
struct TEndWay {
  const char* name;
  void (*end)(TChildProcess& child);
};
std::vector<TEndWay> EndWays();

class EndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    // The program with a short wait after each book, but for the cases that end it inside that
    // wait or just past an append, which need the shipped program's whole second; $SORVIK_EXE
    // runs every case on the program it names.
    const char* exe = std::getenv("SORVIK_EXE");
    exe_ = exe && *exe ? exe : realSpacing_ ? SORVIK_EXE_DEFAULT : SORVIK_SHORT_SPACING_EXE_DEFAULT;
    ASSERT_TRUE(std::filesystem::exists(exe_)) << "SORVIK_EXE: " << exe_;
    site_ = test::MakeDir("site");
    server_ = std::make_unique<fixture::FixtureServerProcess>(site_);
    root_ = server_->Origin();

    // The host's folder with its settings and data folder, the plug-in one level below it.
    host_ = test::MakeDir("host");
    std::filesystem::create_directories(host_ / "data");
    std::filesystem::create_directories(host_ / "plugin");
    // A copy, as a user installs it: the plug-in finds the host's files next to its own executable.
    std::filesystem::copy_file(exe_, Plugin() / exe_.filename());
    WriteIni(host_ / "Quirvo.ini", {"[TSetup]", "DataDir_Text=" + (host_ / "data").string(), "TimeOut_Text=10",
                                    "CheckEdited_Checked=True", "UseProxy_Checked=False"});
    WriteIni(TrcIni(), {"[Site]", "Root=" + root_});

    const std::time_t now = std::time(nullptr);
    const std::tm local = *std::localtime(&now);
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
  // The plug-in's copy in the host's folder.
  std::filesystem::path Program() const { return Plugin() / exe_.filename(); }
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
  // detail address that a test may hold.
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

  // The hold on the computer book's detail page (the fixture server's "?hold=").
  static constexpr const char* kDetailHold = "computer-detail";
  // The test site with the computer book's detail page held half way until ReleaseDetail(): a
  // run found held there is inside a detail fetch, with part of the page received.
  void LayHeldDetailSite() { LaySite(std::string("?hold=") + kDetailHold); }
  // True once the server holds the detail page; false when `child` ended first or it took past the run's limit.
  bool WaitUntilDetailHeld(TChildProcess& child) {
    for (auto deadline = std::chrono::steady_clock::now() + kRunLimit; std::chrono::steady_clock::now() < deadline;) {
      if (server_->WaitUntilHeld(kDetailHold, 100ms)) return true;
      if (!child.Running()) return false;
    }
    return false;
  }
  // The held page comes whole, and so does every later fetch of it.
  void ReleaseDetail() { server_->Release(kDetailHold); }

  // The detail pages of the computer book and of the novel the site lacks, as the server logs them.
  static constexpr const char* kComputerDetailPath = "/0007/japa/detail/4812244072.htm";
  static constexpr const char* kMissingDetailPath = "/0007/japa/detail/4884022718.htm";
  // How many answers to `path` the server has sent whole so far.
  int Answers(const std::string& path) const {
    const std::vector<std::string> answered = server_->AnsweredRequests();
    return static_cast<int>(std::count(answered.begin(), answered.end(), path));
  }

  std::unique_ptr<TChildProcess> Start(const std::vector<std::string>& args, const std::string& name) {
    return std::make_unique<TChildProcess>(Program(), args, Plugin(), test::TestDir() / name);
  }
  // The test site with the computer book's detail page held, and the computer and novel categories ticked.
  void LayHeldDetailSiteWithTwoTicks() {
    LayHeldDetailSite();
    WriteTicks({kComputers, kNovels});
  }
  // A harvest of that site, returned once the server holds its detail page. Null when it never got there.
  std::unique_ptr<TChildProcess> StartRunHeldInTheDetailPage() {
    auto run = Start({}, "run");
    if (!WaitUntilDetailHeld(*run)) {
      ADD_FAILURE() << "the run never got to the held detail page\n" << run->Errors();
      return nullptr;
    }
    return run;
  }
  static void ExpectCleanEnd(TChildProcess& child, std::chrono::seconds limit) {
    const std::optional<int> status = child.Wait(limit);
    ASSERT_TRUE(status.has_value()) << "still running after " << limit.count() << " s; killed\n" << child.Errors();
    EXPECT_TRUE(test::EndedCleanly(*status)) << test::DescribeWaitStatus(*status) << "\n" << child.Errors();
  }
  void Harvest(const std::string& name) {
    auto run = Start({}, name);
    ExpectCleanEnd(*run, kRunLimit);
  }
  // A harvest that ends on something the user must put right: its window stays up to be read, so
  // once `lastLine` (UTF-8, the run's last log line) is written it is closed as a user closes it.
  void HarvestKeptOpen(const std::string& name, const std::string& lastLine) {
    auto run = Start({}, name);
    EXPECT_TRUE(WaitForLogLine(lastLine, *run)) << "the run ended before its last line\n" << run->Errors();
    EXPECT_TRUE(run->Running()) << "the window did not stay open";
    run->RequestClose();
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
    std::vector<testing::Matcher<std::string>> block{StartLine(), "Version 1.0.0.0", "*** Sorvik DLL ***"};
    for (const std::string& line : body) block.push_back(line);
    block.push_back(EndLine());
    return block;
  }
  // The novel whose detail page the site lacks is written from its list line.
  std::string MissingDetailLine() const {
    return root_ +
           "/0007/japa/detail/4884022718.htmの詳細ページを失敗、一覧の行から書き込みます: "
           "サーバーの応答が 404 Not Found でした";
  }
  // The site lacks every category but three: a 404 says the list page is not up yet, and the
  // category stays due.
  std::vector<std::string> CategoryLines(const std::vector<int>& ticked) const {
    std::vector<std::string> lines;
    for (int i : ticked) {
      lines.push_back(ListUrl(i) + "ダウンロード");
      const bool served = i == kPhilosophy || i == kComputers || i == kNovels;
      if (!served) {
        lines.push_back(ListUrl(i) +
                        " はまだ公開されていません (サーバーの応答が 404 Not Found でした): "
                        "失敗ではなく、次の実行でまた確かめます");
      }
      if (i == kNovels) lines.push_back(MissingDetailLine());
    }
    return lines;
  }

  // Set by a case's fixture before SetUp: run the program as shipped, a second after each book.
  bool realSpacing_ = false;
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

// For the cases that must meet the second after a book: the program as shipped.
class EndToEndRealSpacing : public EndToEnd {
 protected:
  EndToEndRealSpacing() { realSpacing_ = true; }
};

}  // namespace sorvik::e2e
