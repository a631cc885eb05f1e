// Runs of one issue cut short in every way, or misled by what the site answers, then a run that ends normally: each
// book lands once.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "books/categories.h"
#include "durable_step_seam.h"
#include "fake_run_form.h"
#include "harvest/record/issue_mark.h"
#include "harvest/record/master_books.h"
#include "harvest/record/run_record.h"
#include "harvest/run_driver.h"
#include "support/files/durable_steps.h"
#include "support/files/file_error.h"
#include "support/files/file_names.h"
#include "support/files/path_join.h"
#include "support/text/cp932.h"
#include "support/time/date_time.h"
#include "test_env.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;
using test::Sj;
using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::Not;

const std::string kRoot = "http://site.test";
// How the platform writes the folders of a path in a message: "/" on Linux, "\\" on Windows.
const std::string kSeparator(1, kPathSeparator);

// The site's books in page order: three under 哲学 (the second without a detail page, so it is
// written from its list line), one under 心理学, and two under 倫理学 whose second entry's link
// has no HREF and so shares the first one's detail address.
struct SiteBook {
  int category;
  const char* id;  // of its detail address
  const char* title;
  bool hasDetailPage;
  bool hasHref;
};
const SiteBook kBooks[] = {{0, "a1", "本A1", true, true}, {0, "a2", "本A2", false, true},
                           {0, "a3", "本A3", true, true}, {1, "b1", "本B1", true, true},
                           {2, "c1", "本C1", true, true}, {2, "c2", "本C2", true, false}};
constexpr int kBookCount = 6;

// A run ended where a kill would end it: nothing of the run after it happens.
struct Killed {};

// How a run is ended: the Stop or the Skip button, or a kill. Closing the window (SIGTERM,
// WM_CLOSE, the session's end) reaches the run as Stop does, a stop request and the download in
// progress aborted; the end-to-end tests close the real program at these moments.
enum class Way { Stop, Skip, Kill };
// Where the run is when it is ended. A pause is a wait nested in one of these (the button is
// served inside a fetch, the one-second wait or between entries), and a request made during it
// reaches the run there.
enum class Moment { ListFetch, DetailFetch, Wait, BetweenEntries, AfterAppend };

// How one run is cut short; `nth` counts the moment from 1 within that run.
struct Cut {
  Way way = Way::Stop;
  Moment moment = Moment::DetailFetch;
  int nth = 0;  // 0: the run is not cut
};
constexpr Cut kNoCut{};

// One start of the plug-in: a window of its own over the same host folder and site.
class RunWindow : public test::FakeRunForm {
 public:
  explicit RunWindow(Cut cut) : cut_(cut) {}

  int DownloadFile(const std::string& url, const std::string& fileName) override {
    if (killed_) throw Killed{};
    const bool detail = url.find("/detail/") != std::string::npos;
    const bool list = url.find("/japa/j_") != std::string::npos;
    if ((list && At(Moment::ListFetch, ++lists_)) || (detail && At(Moment::DetailFetch, ++details_))) {
      // A button press or a close aborts the download in progress: it ends without a page.
      End();
      fs::remove(fileName);
      return 0;
    }
    if (detail && !Stop) detailFetches.push_back(url);
    return FakeRunForm::DownloadFile(url, fileName);
  }
  void ProcessMessages() override {
    if (killed_) throw Killed{};
    if (At(Moment::BetweenEntries, ++messages_)) End();
  }
  void Wait(double seconds) override {
    if (killed_) throw Killed{};
    FakeRunForm::Wait(seconds);
    if (At(Moment::Wait, Waits)) End();
  }
  void MemoAdd(const std::string& line) override {
    // The memo shows a book's title right after its line was appended.
    if (killed_) throw Killed{};
    FakeRunForm::MemoAdd(line);
    if (IsTitle(line) && At(Moment::AfterAppend, ++titles_)) End();
  }

  // A kill at a call the run makes below the window: nothing of the run reaches the window after it.
  void Kill() { killed_ = true; }

  std::vector<std::string> detailFetches;

 private:
  bool At(Moment moment, int n) const { return cut_.nth > 0 && cut_.moment == moment && cut_.nth == n; }
  void End() {
    switch (cut_.way) {
      case Way::Stop:
        Stop = true;
        break;
      case Way::Skip:
        Skip = true;
        break;
      case Way::Kill:
        // Nothing of the run happens after a kill, also where the run catches a failing fetch or
        // a full memo and goes on.
        killed_ = true;
        throw Killed{};
    }
  }
  static bool IsTitle(const std::string& line) {
    for (const SiteBook& b : kBooks)
      if (line == Sj(b.title)) return true;
    return false;
  }

  Cut cut_;
  int details_ = 0, lists_ = 0, messages_ = 0, titles_ = 0;
  bool killed_ = false;
};

std::string ListUrl(int issue, int category) {
  return kRoot + "/" + (issue == 7 ? "0007" : "0008") + "/japa/j_" + std::string(CategoryCodes[category]) + ".htm";
}

// The lines of a code page 932 file, CR LF each; a last line without one shows as such.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", from)) {
    lines.push_back(bytes.substr(from, at - from));
    from = at + 2;
  }
  if (from < bytes.size()) lines.push_back("<no CR LF> " + bytes.substr(from));
  return lines;
}

int IssueDay(int issue) { return 19 + 7 * (issue - 7); }

// The date column of an issue's lines: its day of December less six days, in the year the run's
// rule gives (the December before, in January).
std::string DateColumn(int issue) {
  const TDate today = DecodeDate(Today());
  return FormatYyyymmdd(EncodeDate(today.Year - (today.Month == 1 ? 1 : 0), 12, IssueDay(issue)) - 6);
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Issue 7's lines as issue `issue` writes them: the same books in a series of its own, under its
// own date.
std::string AsIssue(const std::string& lines, int issue) {
  const std::string series =
      ReplaceAll(lines, "\"" + Sj("シリーズ") + "\"", "\"" + Sj("シリーズ") + std::to_string(issue) + "\"");
  return ReplaceAll(series, "," + DateColumn(7) + ",", "," + DateColumn(issue) + ",");
}

class Resume : public testing::Test {
 protected:
  void SetUp() override {
    site_ = test::MakeDir("site");
    ServeIssue(7);
    // What one uninterrupted run writes, in a host of its own.
    host_ = test::MakeHostLayout("reference");
    WriteTrcIni();
    Run();
    reference_ = Master();
    ASSERT_EQ(Lines(reference_).size(), static_cast<std::size_t>(kBookCount));
    host_ = test::MakeHostLayout("host");
    WriteTrcIni();
  }

  void WriteTrcIni() { test::WriteBytes(host_ / "trc.ini", "[Site]\r\nRoot=" + kRoot + "\r\n"); }

  void Serve(const std::string& url, const std::string& utf8) { pages_[url] = Sj(utf8); }
  void ServeIssue(int issue) {
    // Each issue a week after the one before.
    Serve(kRoot + "/trc-japa/shinkan.htm",
          "<html><b>" + std::to_string(issue) + "号 12月" + std::to_string(IssueDay(issue)) + "日発行</b></html>\n");
    std::map<int, std::string> lists;
    for (const SiteBook& b : kBooks) {
      const std::string detail = kRoot + "/detail/" + b.id;
      std::string& list = lists[b.category];
      if (list.empty()) list = "<html><body><p>【新刊】</p>\n";
      list += std::string(b.hasHref ? "<a href=\"" + detail + "\">" : "<a name=\"x\">") + b.title + "</a><br>\n" +
              "シリーズ" + (issue == 7 ? "" : std::to_string(issue)) + "<br>\n" + "著者" + b.title +
              ";東京書房/発売 ;1500円;913;x;4-1234-5678-9\n";
      // The author area and the sizes are what a reading cut short by a stop would lose.
      if (b.hasDetailPage)
        Serve(detail, std::string("<td>") + Cp932ToUtf8(CategoryNames[b.category].str()) +
                          "</td><td>書き手(カキテ・タロウ)</td>" + "<td>出版社</td><td>本体1200円 19cm 210p</td><hr>" +
                          b.title + "の説明</td>");
    }
    for (auto& [category, list] : lists) Serve(ListUrl(issue, category), list + "</body></html>\n");
  }

  // One start of the plug-in, cut short as `cut` says, with categories 0 to 2 ticked unless
  // `ticks` names others.
  RunWindow& Run(Cut cut = kNoCut, std::vector<int> ticks = {0, 1, 2}) {
    runs_.push_back(std::make_unique<RunWindow>(cut));
    RunWindow& w = *runs_.back();
    w.Pages = pages_;
    w.Failures = failures_;
    w.MovedTo = moved_;
    w.DataFolder = (host_ / "data").string();
    w.ExeDir = (host_ / "plugin").string() + "/";
    w.HostSettings = hostSettings_;
    w.Ticks.fill(false);
    for (int i : ticks) w.Ticks[i] = true;
    if (prepare_) prepare_(w);
    ExecuteRun(w);
    return w;
  }

  std::string Master() const {
    fs::path p = host_ / "QuirvoMas.csv";
    return fs::exists(p) ? test::ReadBytes(p) : "";
  }
  fs::path Record() const { return host_ / "data" / kRunRecordFile; }
  // The record and the book master file as the run names them in its file calls.
  std::string RecordPath() const { return RunRecordPath((host_ / "data").string()); }
  std::string MasterPath() const { return JoinPath((host_ / "plugin").string() + "/", kBookMasterFile); }
  std::string SkipLine(int issue) const {
    return kRoot + "/" + (issue == 7 ? "0007" : "0008") + "/japa/t_a.htm" + Sj("スキップ");
  }

  fs::path site_, host_;
  std::map<std::string, std::string> pages_;
  std::map<std::string, TPageFailure> failures_;
  std::map<std::string, std::string> moved_;  // address -> where a redirect led
  std::function<void(RunWindow&)> prepare_;   // for every start, before it runs
  std::map<std::string, std::string> hostSettings_;
  std::string reference_;
  std::vector<std::unique_ptr<RunWindow>> runs_;
};

struct CutRow {
  const char* name;
  std::vector<Cut> cuts;  // one run each, in order
  friend void PrintTo(const CutRow& r, std::ostream* os) { *os << r.name; }
};

class CutShort : public Resume, public testing::WithParamInterface<CutRow> {};

TEST_P(CutShort, ThenOneNormalRunGivesOneUninterruptedRunsFile) {
  for (const Cut& cut : GetParam().cuts) Run(cut);
  const std::size_t written = Lines(Master()).size();
  ASSERT_LE(written, static_cast<std::size_t>(kBookCount));

  RunWindow& last = Run();
  EXPECT_EQ(Master(), reference_);
  // Books written before are neither fetched nor waited for again.
  EXPECT_EQ(last.Waits, kBookCount - static_cast<int>(written));
  EXPECT_EQ(last.detailFetches.size(), static_cast<std::size_t>(last.Waits));
  EXPECT_THAT(last.Log, Not(Contains(testing::StartsWith("ERROR "))));  // it ended normally

  // A run that completed the issue leaves things as a run always has: the next one skips.
  RunWindow& next = Run();
  EXPECT_THAT(next.Log, ElementsAre("*** Sorvik DLL ***", SkipLine(7)));
  EXPECT_EQ(Master(), reference_);
}

// Every way of ending at every moment, at the first and at a later book.
std::vector<CutRow> EveryWayAtEveryMoment() {
  const std::pair<Way, const char*> ways[] = {{Way::Stop, "Stop"}, {Way::Skip, "Skip"}, {Way::Kill, "Kill"}};
  const std::pair<Moment, const char*> moments[] = {{Moment::ListFetch, "InAListFetch"},
                                                    {Moment::DetailFetch, "InADetailFetch"},
                                                    {Moment::Wait, "InTheWait"},
                                                    {Moment::BetweenEntries, "BetweenEntries"},
                                                    {Moment::AfterAppend, "RightAfterAnAppend"}};
  static std::deque<std::string> names;  // the rows point into it
  std::vector<CutRow> rows;
  for (const auto& [way, wayName] : ways) {
    for (const auto& [moment, momentName] : moments) {
      for (int nth : {1, 3}) {
        names.push_back(std::string(wayName) + momentName + "No" + std::to_string(nth));
        rows.push_back(CutRow{names.back().c_str(), {{way, moment, nth}}});
      }
    }
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(WaysAndMoments, CutShort, testing::ValuesIn(EveryWayAtEveryMoment()),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Cases, CutShort,
    testing::Values(CutRow{"StopBetweenTheLastEntries", {{Way::Stop, Moment::BetweenEntries, 14}}},
                    // The entry without HREF shares the one before it's address: only its place tells it apart.
                    CutRow{"StopAtTheEntrySharingAnAddress", {{Way::Stop, Moment::DetailFetch, 6}}},
                    CutRow{"KillAfterTheIssuesLastAppend", {{Way::Kill, Moment::AfterAppend, 6}}},
                    CutRow{"SeveralInARow",
                           {{Way::Kill, Moment::AfterAppend, 1},
                            {Way::Stop, Moment::DetailFetch, 2},
                            {Way::Kill, Moment::Wait, 1},
                            {Way::Skip, Moment::DetailFetch, 1},
                            {Way::Stop, Moment::Wait, 1},
                            {Way::Stop, Moment::BetweenEntries, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A kill right after the record named the book coming next can fall before, in or after its
// append: the book master file shows which, and the next run writes the book only if it is not
// there, cutting off a line it left half-written.
struct AppendRow {
  const char* name;
  std::size_t (*kept)(std::size_t length);  // how much of the killed run's last line the file keeps
  friend void PrintTo(const AppendRow& r, std::ostream* os) { *os << r.name; }
};

class KilledAroundAnAppend : public Resume, public testing::WithParamInterface<AppendRow> {};

TEST_P(KilledAroundAnAppend, TheNextRunWritesTheBookOnce) {
  Run({Way::Kill, Moment::AfterAppend, 2});
  std::string master = Master();
  const std::size_t lastLine = master.rfind("\r\n", master.size() - 3) + 2;
  master.resize(lastLine + GetParam().kept(master.size() - lastLine));
  test::WriteBytes(host_ / "QuirvoMas.csv", master);
  Run();
  EXPECT_EQ(Master(), reference_);
}

INSTANTIATE_TEST_SUITE_P(Cases, KilledAroundAnAppend,
                         testing::Values(AppendRow{"BeforeIt", [](std::size_t) -> std::size_t { return 0; }},
                                         AppendRow{"InTheLine", [](std::size_t) -> std::size_t { return 25; }},
                                         AppendRow{"BeforeItsLineBreak", [](std::size_t n) { return n - 1; }},
                                         AppendRow{"AfterIt", [](std::size_t n) { return n; }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Resume, ResumedRunSaysHowFarTheIssueHadCome) {
  Run({Way::Stop, Moment::DetailFetch, 3});
  RunWindow& resumed = Run();
  const std::string line = Sj("前回の続きから取得 (取得済み 0分野, 途中の分野で 2件)");
  EXPECT_THAT(resumed.Log, ElementsAre("*** Sorvik DLL ***", line, ListUrl(7, 0) + Sj("ダウンロード"),
                                       ListUrl(7, 1) + Sj("ダウンロード"), ListUrl(7, 2) + Sj("ダウンロード")));
  EXPECT_THAT(resumed.Memo, ElementsAre(line, Sj("本A3"), Sj("本B1"), Sj("本C1"), Sj("本C2")));
}

// A record as a Sorvik that replaced it whole at every step left it, after a kill right after an
// append: the run after an upgrade goes on from it, and the issue ends as one uninterrupted run.
TEST_F(Resume, ARecordOfTheWholeFormIsContinued) {
  Run({Way::Kill, Moment::AfterAppend, 2});
  std::string whole = FormatRunRecord(ParseRunRecord(test::ReadBytes(Record())).value());
  ASSERT_TRUE(whole.starts_with("Sorvik run record 3\n"));
  whole.replace(0, whole.find('\n'), "Sorvik run record 2");
  whole.resize(whole.rfind("check "));
  char check[32];
  std::snprintf(check, sizeof check, "check %016llx\n", static_cast<unsigned long long>(HashBytes(whole)));
  test::WriteBytes(Record(), whole + check);
  RunWindow& resumed = Run();
  EXPECT_EQ(resumed.Log.at(1), Sj("前回の続きから取得 (取得済み 0分野, 途中の分野で 2件)"));
  EXPECT_EQ(Master(), reference_);
  EXPECT_THAT(Run().Log, ElementsAre("*** Sorvik DLL ***", SkipLine(7)));
}

TEST_F(Resume, DoneCategoriesAreNotVisitedAgain) {
  Run({Way::Stop, Moment::DetailFetch, 5});  // 哲学 and 心理学 done, 倫理学 stopped at its first book
  RunWindow& resumed = Run();
  EXPECT_THAT(resumed.Fetched,
              ElementsAre(kRoot + "/trc-japa/shinkan.htm", ListUrl(7, 2), kRoot + "/detail/c1", kRoot + "/detail/c1"));
  EXPECT_EQ(Master(), reference_);
}

TEST_F(Resume, FirstCategoryFailingIsHarvestedByTheNextRunAfterTheOthers) {
  const std::string list0 = pages_[ListUrl(7, 0)];
  pages_.erase(ListUrl(7, 0));
  RunWindow& failed = Run();
  EXPECT_THAT(failed.Memo, ElementsAre(Sj("Sorvik失敗: 哲学・思想・心理 (次の実行で取り直します)"), Sj("本B1"),
                                       Sj("本C1"), Sj("本C2")));
  pages_[ListUrl(7, 0)] = list0;
  Run();
  // The same lines, each once; the failed category's come after the ones the first run wrote.
  std::vector<std::string> expected = Lines(reference_);
  std::rotate(expected.begin(), expected.begin() + 3, expected.end());
  EXPECT_THAT(Lines(Master()), ElementsAreArray(expected));
  EXPECT_THAT(Run().Log, ElementsAre("*** Sorvik DLL ***", SkipLine(7)));
}

struct ListFailureRow {
  const char* name;
  TPageFailure failure;  // as the fetcher reports it
  const char* logLine;   // UTF-8, after the list page's address
  friend void PrintTo(const ListFailureRow& r, std::ostream* os) { *os << r.name; }
};

class ListPageFailure : public Resume, public testing::WithParamInterface<ListFailureRow> {};

// No failure closes a category while its issue is current, the site's 404 or 410 included: a
// list page published later than the index is asked for again by every run, and its line says
// it is not up yet rather than that anything failed.
TEST_P(ListPageFailure, LeavesTheCategoryDueAndTheLogSaysWhy) {
  const ListFailureRow& row = GetParam();
  pages_.erase(ListUrl(7, 1));
  failures_[ListUrl(7, 1)] = row.failure;
  RunWindow& first = Run();
  EXPECT_THAT(first.Log, Contains(ListUrl(7, 1) + Sj(row.logLine)));
  RunWindow& next = Run();
  EXPECT_THAT(next.Fetched, Contains(ListUrl(7, 1)));
  EXPECT_THAT(next.Log, Contains(ListUrl(7, 1) + Sj(row.logLine)));
}

const ListFailureRow kListFailureRows[] = {
    {"NotFound",
     {Sj("サーバーの応答が 404 Not Found でした"), true},
     " はまだ公開されていません (サーバーの応答が 404 Not Found でした): 失敗ではなく、次の実行でまた確かめます"},
    {"Gone",
     {Sj("サーバーの応答が 410 Gone でした"), true},
     " はまだ公開されていません (サーバーの応答が 410 Gone でした): 失敗ではなく、次の実行でまた確かめます"},
    {"ServerError",
     {Sj("サーバーの応答が 503 Service Unavailable でした"), false},
     "を失敗: サーバーの応答が 503 Service Unavailable でした (次の実行で取り直します)"},
    {"TimedOut",
     {Sj("60 秒間応答がないため打ち切りました"), false},
     "を失敗: 60 秒間応答がないため打ち切りました (次の実行で取り直します)"},
    {"CertificateProblem",
     {Sj("証明書を検証できません"), false},
     "を失敗: 証明書を検証できません (次の実行で取り直します)"},
    // Stop, Skip and closing the window abort with a 404 of the client's own.
    {"Aborted", {"", false}, "を失敗 (次の実行で取り直します)"},
};

INSTANTIATE_TEST_SUITE_P(Rows, ListPageFailure, testing::ValuesIn(kListFailureRows),
                         [](const testing::TestParamInfo<ListFailureRow>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(Resume, NewIssueStartsAfreshAndCountsWhatThePreviousLeft) {
  Run({Way::Stop, Moment::DetailFetch, 4});  // 哲学 done; 心理学 and 倫理学 left
  const std::string before = Master();
  ASSERT_EQ(Lines(before).size(), 3u);
  ServeIssue(8);
  RunWindow& next = Run();
  const std::string line = Sj("新しい号を取得 (前の号で未完了の分野 2)");
  // Before it moves on, the books the old issue never got, from its list pages once more.
  EXPECT_THAT(next.Log,
              ElementsAre("*** Sorvik DLL ***", line,
                          Sj("前の号 7号の 宗教・民族・人類: 書き込まれなかった本 本B1 (") + kRoot + "/detail/b1)",
                          Sj("前の号 7号の 占い・精神世界: 書き込まれなかった本 本C1 (") + kRoot + "/detail/c1)",
                          Sj("前の号 7号の 占い・精神世界: 書き込まれなかった本 本C2 (") + kRoot + "/detail/c1)",
                          ListUrl(8, 0) + Sj("ダウンロード"),
                          kRoot + "/detail/a2" + Sj("の詳細ページを失敗、一覧の行から書き込みます"),
                          ListUrl(8, 1) + Sj("ダウンロード"), ListUrl(8, 2) + Sj("ダウンロード")));
  EXPECT_EQ(next.Memo.front(), line);
  EXPECT_EQ(Master(), before + AsIssue(reference_, 8));  // the new issue's books are the same lines
  EXPECT_THAT(Run().Log, ElementsAre("*** Sorvik DLL ***", SkipLine(8)));
}

TEST_F(Resume, ChangeCheckOffHarvestsTheWholeIssueEveryTime) {
  Run({Way::Stop, Moment::DetailFetch, 4});
  const std::string before = Master();
  hostSettings_["CheckEdited_Checked"] = "False";
  RunWindow& full = Run();
  EXPECT_EQ(full.Waits, kBookCount);
  EXPECT_EQ(Master(), before + reference_);
  // That run harvested the issue to its end: with the check on again, the issue is done.
  hostSettings_.clear();
  EXPECT_THAT(Run().Log, ElementsAre("*** Sorvik DLL ***", SkipLine(7)));
}

TEST_F(Resume, TicksChangedSinceCount) {
  Run({Way::Stop, Moment::DetailFetch, 2}, {0, 1});  // 哲学 stopped after its first book
  RunWindow& next = Run(kNoCut, {1, 2});             // 哲学 unticked, 倫理学 newly ticked
  EXPECT_THAT(next.Memo, ElementsAre(Sj("前回の続きから取得 (取得済み 0分野, 途中の分野で 1件)"), Sj("本B1"),
                                     Sj("本C1"), Sj("本C2")));
  // Every ticked category is done now, so the issue is: 哲学's remaining books stay unwritten.
  EXPECT_THAT(Run(kNoCut, {0, 1, 2}).Log, ElementsAre("*** Sorvik DLL ***", SkipLine(7)));
  EXPECT_EQ(Lines(Master()).size(), 4u);
}

struct DamagedRecordRow {
  const char* name;
  std::string (*damage)(const std::string& record);
  const char* logLine;  // UTF-8
  friend void PrintTo(const DamagedRecordRow& r, std::ostream* os) { *os << r.name; }
};

class DamagedRecord : public Resume, public testing::WithParamInterface<DamagedRecordRow> {};

// The record with a pending book of the category still open (心理学, stopped at its first book)
// at `offset`, its line `line`.
std::string WithPending(const std::string& record, std::uint64_t offset, const std::string& line) {
  TRunRecord r = ParseRunRecord(record).value();
  r.Pending = TPendingBook{1, r.Categories[1].NextEntry, offset, line};
  return FormatRunRecord(r);
}

// A record that cannot be trusted loses nothing and doubles nothing: the issue is harvested from
// its start, and the books the master file's tail holds for its date are not appended again.
TEST_P(DamagedRecord, LosesNothingDoublesNothingAndTheLogSaysSo) {
  Run({Way::Stop, Moment::DetailFetch, 4});
  test::WriteBytes(Record(), GetParam().damage(test::ReadBytes(Record())));
  RunWindow& next = Run();
  EXPECT_EQ(next.Log.at(1), Sj(GetParam().logLine));
  EXPECT_EQ(Master(), reference_);
  EXPECT_THAT(Run().Log, ElementsAre("*** Sorvik DLL ***", SkipLine(7)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedRecord,
    testing::Values(
        DamagedRecordRow{"Garbage", [](const std::string&) { return std::string("\x81\x40garbage"); },
                         "取得記録を読めません: 号の初めから取得し、QuirvoMas.csv にある本は追加しません"},
        // Within its snapshot: entries cut off at the end read as appends that never finished.
        DamagedRecordRow{"CutShortInItsSnapshot",
                         [](const std::string& r) { return r.substr(0, r.find("\ncheck ") / 2); },
                         "取得記録を読めません: 号の初めから取得し、QuirvoMas.csv にある本は追加しません"},
        DamagedRecordRow{"FromAnotherVersion",
                         [](const std::string& r) { return "Sorvik run record 4" + r.substr(r.find('\n')); },
                         "取得記録を読めません: 号の初めから取得し、QuirvoMas.csv にある本は追加しません"},
        // A pending book at a place no append began: refused whole, and nothing cut.
        DamagedRecordRow{"PendingInsideALine", [](const std::string& r) { return WithPending(r, 20, "x"); },
                         "取得記録を読めません: 号の初めから取得し、QuirvoMas.csv にある本は追加しません"},
        DamagedRecordRow{"PendingPastTheFilesEnd", [](const std::string& r) { return WithPending(r, 1 << 20, "x"); },
                         "取得記録を読めません: 号の初めから取得し、QuirvoMas.csv にある本は追加しません"},
        DamagedRecordRow{"PendingLineHoldingALineBreak",
                         [](const std::string& r) { return WithPending(r, 0, "\"a\"\r\n\"b"); },
                         "取得記録を読めません: 号の初めから取得し、QuirvoMas.csv にある本は追加しません"},
        DamagedRecordRow{"OfAnotherIssue",
                         [](const std::string&) {
                           TRunRecord other;
                           other.IssueNumber = 3;
                           other.IssueDate = "20261206";
                           other.Categories[0].Begun = true;
                           return FormatRunRecord(other);
                         },
                         "新しい号を取得 (前の号で未完了の分野 1)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Resume, DamagedRecordWithANewIndexHarvestsTheIssue) {
  Run({Way::Stop, Moment::DetailFetch, 4});
  test::WriteBytes(Record(), "damaged");
  ServeIssue(8);
  RunWindow& next = Run();
  EXPECT_EQ(next.Log[1], Sj("取得記録を読めません: 号の初めから取得し、QuirvoMas.csv にある本は追加しません"));
  EXPECT_EQ(next.Waits, kBookCount);
}

// A folder where the record belongs (as a full disk, the record cannot be written while the
// folder's own probe passes): a run that could not keep its record would be appended again in
// full by the next one, so it appends nothing and says why, as for an unusable data folder.
TEST_F(Resume, RecordThatCannotBeWrittenFirstMeansNothingIsAppended) {
  fs::create_directories(Record());
  testing::internal::CaptureStderr();
  RunWindow& run = Run();
  const std::string console = testing::internal::GetCapturedStderr();
  const std::string says = Sj("データフォルダを使えません: ") + (host_ / "data").string() + kSeparator + "old" +
                           kSeparator + "sorvik.resume" +
                           Sj(" に書き込めません: 取得記録を残せないため何も追加しません");
  EXPECT_EQ(Master(), "");
  EXPECT_THAT(run.detailFetches, testing::IsEmpty());
  EXPECT_THAT(run.Log, ElementsAre("*** Sorvik DLL ***", "ERROR " + Sj("図書館流通センター失敗."), "ERROR " + says));
  EXPECT_THAT(run.Status, Contains(says));
  EXPECT_EQ(console, "sorvik: " + Cp932ToUtf8(says) + "\n");

  // Once the record can be written, the next run harvests the issue once.
  fs::remove(Record());
  Run();
  EXPECT_EQ(Master(), reference_);
}

// The record stops taking writes after a category's last book (a full disk): the run ends before
// its next append with one clear line, and none saying it goes on.
TEST_F(Resume, ARecordThatStopsTakingWritesEndsTheRunWithOneClearLine) {
  bool full = false;
  const test::TDurableStepWatch disk([&](TDurableStep step, const std::string& path) {
    if (full && step == TDurableStep::Append && path == RecordPath()) {
      throw EFileError(ENOSPC, TFileAction::Write, path);
    }
  });
  prepare_ = [&](RunWindow& w) { w.OnMemoAdd = [&](const std::string& line) { full = full || line == Sj("本A3"); }; };
  RunWindow& run = Run();
  const std::string record = (host_ / "data").string() + kSeparator + "old" + kSeparator + "sorvik.resume";
  EXPECT_THAT(run.Log,
              ElementsAre("*** Sorvik DLL ***", ListUrl(7, 0) + Sj("ダウンロード"),
                          kRoot + "/detail/a2" + Sj("の詳細ページを失敗、一覧の行から書き込みます"),
                          ListUrl(7, 1) + Sj("ダウンロード"), "ERROR " + Sj("図書館流通センター失敗."),
                          "ERROR " + record + Sj(" に書き込めません: 取得記録を残せないため何も追加しません")));
  EXPECT_EQ(Lines(Master()).size(), 3u);
  prepare_ = nullptr;
  full = false;
  Run();
  EXPECT_EQ(Master(), reference_);
}

// -- Kills at the calls that decide what the files hold after a crash: before each sync, data
// sync, rename, truncate and append of the record and the book master file.

enum class FileOf { Record, Mark, Master };

struct StepKillRow {
  std::string name;
  FileOf file;
  TDurableStep step;
  int nth;  // counted from 1 within the killed run, on that file; -1 for the last one
  // The killed run mends what a run killed inside its second append left (the line cut short).
  bool afterAHalfWrittenLine = false;
  friend void PrintTo(const StepKillRow& r, std::ostream* os) { *os << r.name; }
};

class KilledAtACall : public Resume, public testing::WithParamInterface<StepKillRow> {
 protected:
  // The calls of one run on the record (its replacements included) and on the book master file.
  bool IsOf(FileOf file, const std::string& path) const {
    if (file == FileOf::Master) return path == MasterPath();
    if (file == FileOf::Mark) return path.rfind(IssueMarkPath((host_ / "data").string()), 0) == 0;
    return path.rfind(RecordPath(), 0) == 0;
  }
  void LeaveAHalfWrittenLine() {
    Run({Way::Kill, Moment::AfterAppend, 2});
    std::string master = Master();
    master.resize(master.rfind("\r\n", master.size() - 3) + 2 + 25);
    test::WriteBytes(host_ / "QuirvoMas.csv", master);
  }
};

TEST_P(KilledAtACall, TheNextRunEndsAsOneUninterruptedRun) {
  const StepKillRow& row = GetParam();
  if (row.afterAHalfWrittenLine) LeaveAHalfWrittenLine();
  int nth = row.nth;
  if (nth < 0) {
    // The last one: counted in a whole run in a host of its own.
    const fs::path host = host_;
    host_ = test::MakeHostLayout("counted");
    WriteTrcIni();
    nth = 0;
    {
      const test::TDurableStepWatch count([&](TDurableStep step, const std::string& path) {
        if (step == row.step && IsOf(row.file, path)) ++nth;
      });
      Run();
    }
    host_ = host;
  }
  RunWindow* window = nullptr;
  int seen = 0;
  bool killed = false;
  prepare_ = [&](RunWindow& w) { window = &w; };
  {
    const test::TDurableStepWatch watch([&](TDurableStep step, const std::string& path) {
      if (killed) throw Killed{};  // nothing of the run after a kill
      if (step != row.step || !IsOf(row.file, path) || ++seen != nth) return;
      killed = true;
      window->Kill();
      throw Killed{};
    });
    Run();
  }
  prepare_ = nullptr;
  ASSERT_TRUE(killed) << "the run made fewer such calls";
  Run();
  EXPECT_EQ(Master(), reference_);
  EXPECT_THAT(Run().Log, ElementsAre("*** Sorvik DLL ***", SkipLine(7)));
  EXPECT_EQ(Master(), reference_);
}

// Every such call of a whole harvest of the issue's six books (the counts are checked below), and
// the first of each kind in a run that mends a half-written line.
std::vector<StepKillRow> EveryDurableCall() {
  struct Kind {
    const char* name;
    FileOf file;
    TDurableStep step;
    int count;
  };
  const Kind kinds[] = {{"IssueMarkSync", FileOf::Mark, TDurableStep::Sync, 1},
                        {"IssueMarkRename", FileOf::Mark, TDurableStep::Rename, 1},
                        {"IssueMarkFolderSync", FileOf::Mark, TDurableStep::FolderSync, 1},
                        {"RecordSnapshotSync", FileOf::Record, TDurableStep::Sync, 1},
                        {"RecordSnapshotRename", FileOf::Record, TDurableStep::Rename, 1},
                        {"RecordFolderSync", FileOf::Record, TDurableStep::FolderSync, 1},
                        {"RecordAppend", FileOf::Record, TDurableStep::Append, kBookCount + 1},
                        {"RecordDataSync", FileOf::Record, TDurableStep::DataSync, kBookCount + 1},
                        {"MasterAppend", FileOf::Master, TDurableStep::Append, kBookCount},
                        {"MasterSync", FileOf::Master, TDurableStep::Sync, kBookCount}};
  std::vector<StepKillRow> rows;
  for (const Kind& k : kinds) {
    for (int n = 1; n <= k.count; ++n)
      rows.push_back({k.name + std::string("No") + std::to_string(n), k.file, k.step, n});
  }
  // The last, however many the platform makes.
  rows.push_back({"MasterSyncLast", FileOf::Master, TDurableStep::Sync, -1});
  rows.push_back({"MendingMasterTruncate", FileOf::Master, TDurableStep::Truncate, 1, true});
  rows.push_back({"MendingMasterSyncOfTheCut", FileOf::Master, TDurableStep::Sync, 1, true});
  rows.push_back({"MendingRecordSnapshotRename", FileOf::Record, TDurableStep::Rename, 1, true});
  rows.push_back({"MendingRecordAppend", FileOf::Record, TDurableStep::Append, 1, true});
  rows.push_back({"MendingMasterAppend", FileOf::Master, TDurableStep::Append, 1, true});
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Calls, KilledAtACall, testing::ValuesIn(EveryDurableCall()),
                         [](const auto& info) { return info.param.name; });

// What a harvest costs the disk: a book is one append and one data sync of the record beside the
// master file's own append and sync; the record is replaced whole once, as the run begins, and a
// category's end rides on the next book's entry or the run's end.
TEST_F(Resume, ABookCostsTheRecordOneAppendAndOneDataSync) {
  std::map<std::pair<bool, TDurableStep>, int> calls;
  {
    const test::TDurableStepWatch watch([&](TDurableStep step, const std::string& path) {
      const bool master = path == MasterPath();
      if (master || path.rfind(RecordPath(), 0) == 0) ++calls[{master, step}];
    });
    Run();
  }
  EXPECT_EQ(Master(), reference_);
  // Each line's own close; the empty file the first book's open made has nothing to sync.
  const std::map<std::pair<bool, TDurableStep>, int> expected = {{{false, TDurableStep::Sync}, 1},
                                                                 {{false, TDurableStep::Rename}, 1},
                                                                 {{false, TDurableStep::FolderSync}, 1},
                                                                 {{false, TDurableStep::Append}, kBookCount + 1},
                                                                 {{false, TDurableStep::DataSync}, kBookCount + 1},
                                                                 {{true, TDurableStep::Append}, kBookCount},
                                                                 {{true, TDurableStep::Sync}, kBookCount}};
  EXPECT_EQ(calls, expected);
}

// What the master file holds as a run begins (the host's own lines here; a line a killed run
// appended and never synced, which the run's first record counts) is on the disk before that
// record is. Once synced only at the first book, after the record, and on Windows not at all, as
// no second handle may write to a file the book's appender holds.
TEST_F(Resume, WhatTheMasterFileHoldsIsOnTheDiskBeforeTheRunsFirstRecord) {
  const std::string hosts = Sj("\"4900000000\",\"ホストの行\"\r\n");
  test::WriteBytes(host_ / "QuirvoMas.csv", hosts);
  std::vector<std::pair<bool, TDurableStep>> calls;
  {
    const test::TDurableStepWatch watch([&](TDurableStep step, const std::string& path) {
      const bool master = path == MasterPath();
      if (master || path.rfind(RecordPath(), 0) == 0) calls.emplace_back(master, step);
    });
    Run();
  }
  EXPECT_EQ(Master(), hosts + reference_);
  const auto sync = std::find(calls.begin(), calls.end(), std::pair{true, TDurableStep::Sync});
  const auto record = std::find(calls.begin(), calls.end(), std::pair{false, TDurableStep::Rename});
  ASSERT_NE(record, calls.end());
  EXPECT_LT(sync - calls.begin(), record - calls.begin());
}

// -- What the site answers, across runs: a bad run (or two), then a good one. Whatever the site
// said, the master file ends as one uninterrupted run of the issue leaves it, or, where a new
// issue came, as the runs of each issue leave it.

const std::string kIndex = kRoot + "/trc-japa/shinkan.htm";
const TPageFailure kNotFound{Sj("サーバーの応答が 404 Not Found でした"), true, false};
const TPageFailure kGone{Sj("サーバーの応答が 410 Gone でした"), true, false};
const TPageFailure kUnavailable{Sj("サーバーの応答が 503 Service Unavailable でした"), false, false};
const TPageFailure kSilent{Sj("1 秒間応答がないため打ち切りました"), false, true};
// A failure the next try may not meet, as the fetcher reports a hiccup of the site.
TPageFailure Passing(TPageFailure failure, int retryAfter = -1) {
  failure.MayPass = true;
  failure.RetryAfterSeconds = retryAfter;
  return failure;
}
const std::string kMaintenance = Sj("<html><body>ただいまメンテナンス中です</body></html>");

class SiteRuns : public Resume {
 public:
  using Resume::Master;
  using Resume::moved_;
  using Resume::pages_;
  using Resume::prepare_;
  using Resume::Record;
  using Resume::Run;
  using Resume::ServeIssue;

  // The site as it is when whole: issue 7, every page there.
  void Heal() {
    failures_.clear();
    moved_.clear();
    prepare_ = nullptr;
    pages_.clear();
    ServeIssue(7);
  }
  void Break(const std::string& url, const TPageFailure& failure) {
    pages_.erase(url);
    failures_[url] = failure;
  }
  void BreakLists(const TPageFailure& failure) {
    for (int c : {0, 1, 2}) Break(ListUrl(7, c), failure);
  }
  // The first fetch of `url` in this test fails as `failure` says; every later one brings the page.
  void FailOnce(const std::string& url, const TPageFailure& failure) { FailTimes(url, failure, 1); }
  // The first `times` fetches of `url` in this test fail so.
  void FailTimes(const std::string& url, const TPageFailure& failure, int times) {
    failures_[url] = failure;
    prepare_ = [this, url, times](RunWindow& w) {
      w.OnDownload = [this, url, times, &w](const std::string& asked) {
        if (asked != url) return true;
        if (failedOnce++ < times) {
          w.Pages.erase(url);
        } else {
          w.Pages[url] = pages_[url];
        }
        return true;
      };
    };
  }
  int failedOnce = 0;
  std::string before;  // the master file where a row says so
  int indexLooks = 0;
};

struct SiteRow {
  const char* name;
  void (*play)(SiteRuns& t);
  // What the master file holds in the end; issue 7's uninterrupted run unless given.
  std::string (*expected)(const SiteRuns& t, const std::string& reference) = nullptr;
  friend void PrintTo(const SiteRow& r, std::ostream* os) { *os << r.name; }
};

class SiteBehaviour : public SiteRuns, public testing::WithParamInterface<SiteRow> {};

TEST_P(SiteBehaviour, EndsAsOneUninterruptedRun) {
  GetParam().play(*this);
  EXPECT_EQ(Master(), GetParam().expected ? GetParam().expected(*this, reference_) : reference_);
  // Nothing is left to do: the next start with the site whole appends nothing.
  const std::string now = Master();
  Heal();
  if (GetParam().expected) ServeIssue(8);
  Run();
  EXPECT_EQ(Master(), now);
}

std::string BeforeThenIssue8(const SiteRuns& t, const std::string& reference) {
  return t.before + AsIssue(reference, 8);
}

const SiteRow kSiteRows[] = {
    // List pages not up yet: no list page of the issue came, so no 404 closes anything.
    {"ListPagesNotFound",
     [](SiteRuns& t) {
       t.BreakLists(kNotFound);
       t.Run();
       t.Heal();
       t.Run();
     }},
    {"ListPagesGone",
     [](SiteRuns& t) {
       t.BreakLists(kGone);
       t.Run();
       t.Heal();
       t.Run();
     }},
    // A login page in every list page's place is no empty list.
    {"ListPagesRedirectedToALogin",
     [](SiteRuns& t) {
       for (int c : {0, 1, 2}) {
         t.pages_[ListUrl(7, c)] = kMaintenance;
         t.moved_[ListUrl(7, c)] = kRoot + "/login.htm";
       }
       t.Run();
       t.Heal();
       t.Run();
     }},
    {"SomeListPagesNotFoundTheOthersRefusedThenPresent",
     [](SiteRuns& t) {
       t.Break(ListUrl(7, 0), kNotFound);
       t.Break(ListUrl(7, 1), kUnavailable);
       t.Break(ListUrl(7, 2), kNotFound);
       t.Run();
       t.Heal();
       t.Run();
     }},
    {"IndexUnavailableOnce",
     [](SiteRuns& t) {
       t.Break(kIndex, kUnavailable);
       t.Run();
       t.Heal();
       t.Run();
     }},
    {"IndexUnavailableTwice",
     [](SiteRuns& t) {
       t.Break(kIndex, kUnavailable);
       t.Run();
       t.Run();
       t.Heal();
       t.Run();
     }},
    // Every third request for the index fails: the run that meets it changes nothing.
    {"IndexFailingOnlyOnTheLastLook",
     [](SiteRuns& t) {
       t.prepare_ = [&t](RunWindow& w) {
         w.OnDownload = [&t](const std::string& url) { return url != kIndex || ++t.indexLooks % 3 != 0; };
       };
       for (int run = 0; run < 3; ++run) t.Run();
     }},
    {"IndexWithoutAHeading",
     [](SiteRuns& t) {
       t.pages_[kIndex] = Sj("<html><body>新刊案内は準備中です</body></html>");
       t.Run();
       t.Heal();
       t.Run();
     }},
    // After an unfinished issue, one run while every address answers a maintenance page.
    {"MaintenancePagesEverywhere",
     [](SiteRuns& t) {
       t.Run({Way::Stop, Moment::DetailFetch, 4});
       t.prepare_ = [](RunWindow& w) {
         w.Download = [](const std::string&, const std::string& file) {
           test::WriteBytes(file, kMaintenance);
           return static_cast<int>(kMaintenance.size());
         };
       };
       t.Run();
       t.Heal();
       t.Run();
     }},
    // A notice added to the index, its heading unchanged: the same issue, done already.
    {"IndexEditedUnderTheSameHeading",
     [](SiteRuns& t) {
       t.Run();
       t.pages_[kIndex] = Sj("<p>お知らせ: 年末年始の配送について</p>") + t.pages_[kIndex];
       t.Run();
     }},
    {"NewIssueBetweenTwoStarts",
     [](SiteRuns& t) {
       t.Run({Way::Stop, Moment::DetailFetch, 4});
       t.before = t.Master();
       t.ServeIssue(8);
       t.Run();
     },
     BeforeThenIssue8},
    // Published right after the run's first request, the look at the index; the old issue's
    // pages stay up.
    {"NewIssueDuringOneRun",
     [](SiteRuns& t) {
       t.prepare_ = [&t](RunWindow& w) {
         w.OnDownload = [&t, &w](const std::string&) {
           if (++t.indexLooks != 2) return true;
           t.ServeIssue(8);
           w.Pages = t.pages_;
           return true;
         };
       };
       t.Run();
       t.prepare_ = nullptr;
       t.Run();
     },
     [](const SiteRuns&, const std::string& reference) { return reference + AsIssue(reference, 8); }},
    {"RecordDeletedAfterAStop",
     [](SiteRuns& t) {
       t.Run({Way::Stop, Moment::DetailFetch, 4});
       fs::remove(t.Record());
       t.Run();
     }},
    {"RecordDeletedAfterAKill",
     [](SiteRuns& t) {
       t.Run({Way::Kill, Moment::AfterAppend, 5});
       fs::remove(t.Record());
       t.Run();
     }},
    {"RecordDamagedAfterAStop",
     [](SiteRuns& t) {
       t.Run({Way::Stop, Moment::DetailFetch, 4});
       test::WriteBytes(t.Record(), "Sorvik run record 2\nissue 7 garbage\n");
       t.Run();
     }},
    {"RecordOfAnotherIssueAfterAStop",
     [](SiteRuns& t) {
       t.Run({Way::Stop, Moment::DetailFetch, 4});
       TRunRecord other;
       other.IssueNumber = 6;
       other.IssueDate = "20261206";
       other.Complete = true;
       test::WriteBytes(t.Record(), FormatRunRecord(other));
       t.Run();
     }},
    // A detail page that fails for a moment is asked for again in the same run: its line is whole.
    {"DetailPageUnavailableOnce",
     [](SiteRuns& t) {
       t.FailOnce(kRoot + "/detail/b1", Passing(kUnavailable));
       // The failed fetch's spacing and the pause before the second try.
       EXPECT_EQ(t.Run().Waits, kBookCount + 2);
     }},
    {"DetailPageTimedOutOnce",
     [](SiteRuns& t) {
       t.FailOnce(kRoot + "/detail/a1", Passing(kSilent));
       t.Run();
     }},
    {"DetailPageResetOnce",
     [](SiteRuns& t) {
       t.FailOnce(kRoot + "/detail/c1", Passing({Sj("接続が途中で切れました"), false, false}));
       t.Run();
     }},
    {"DetailPageAskingForAWaitOnce",
     [](SiteRuns& t) {
       t.FailOnce(kRoot + "/detail/a3",
                  Passing({Sj("サーバーの応答が 429 Too Many Requests でした"), false, false}, 30));
       t.Run();
     }},
    {"SilentServer",
     [](SiteRuns& t) {
       t.Break(kIndex, kSilent);
       t.Run();
       t.Heal();
       t.Run();
     }},
    {"ServerSilentAfterTheIndex",
     [](SiteRuns& t) {
       t.BreakLists(kSilent);
       t.Run();
       t.Heal();
       t.Run();
     }},
};

INSTANTIATE_TEST_SUITE_P(Rows, SiteBehaviour, testing::ValuesIn(kSiteRows),
                         [](const testing::TestParamInfo<SiteRow>& info) { return std::string(info.param.name); });

// -- Books left due: a detail page still failing for a moment after its second try waits for the
// run's end, while the run goes on; its line comes after its neighbours', but whole, and once.

const std::string kDueUrl = kRoot + "/detail/b1";
// The first of its category: the books after it are written before it.
const std::string kFirstDueUrl = kRoot + "/detail/a1";

// `reference` with the line of `url` taken out and put back after the first `after` other lines.
std::string LineMovedAfter(const std::string& reference, const std::string& url, std::size_t after) {
  std::vector<std::string> others;
  std::string moved;
  for (const std::string& line : Lines(reference)) {
    if (line.find(url) != std::string::npos) {
      moved = line;
    } else {
      others.push_back(line);
    }
  }
  others.insert(others.begin() + static_cast<std::ptrdiff_t>(std::min(after, others.size())), moved);
  std::string bytes;
  for (const std::string& line : others) bytes += line + "\r\n";
  return bytes;
}

struct DueRow {
  const char* name;
  void (*play)(SiteRuns& t);
  const std::string& url;  // of the book left due
  // How many of the other books' lines stand before the due book's in the end.
  std::size_t linesBefore;
  friend void PrintTo(const DueRow& r, std::ostream* os) { *os << r.name; }
};

class DueBooks : public SiteRuns, public testing::WithParamInterface<DueRow> {};

TEST_P(DueBooks, WhollyWrittenOnceAfterItsNeighbours) {
  GetParam().play(*this);
  EXPECT_EQ(Master(), LineMovedAfter(reference_, GetParam().url, GetParam().linesBefore));
  const std::string now = Master();
  Heal();
  Run();
  EXPECT_EQ(Master(), now);
}

const std::string kLeftDue =
    Sj("の詳細ページを失敗、この実行の終わりに取り直します: サーバーの応答が 503 Service Unavailable でした");

const DueRow kDueRows[] = {
    // Both tries in the book's turn fail; the run's end finds the page back.
    {"DownUntilTheRunsEnd",
     [](SiteRuns& t) {
       t.FailTimes(kDueUrl, Passing(kUnavailable), 2);
       RunWindow& run = t.Run();
       EXPECT_THAT(run.Log, Contains(kDueUrl + kLeftDue));
       // The two failed tries and the last one, each followed by its second, and the pause.
       EXPECT_EQ(run.Waits, kBookCount + 3);
       EXPECT_EQ(std::count(run.Downloads.begin(), run.Downloads.end(), kDueUrl), 3);
     },
     kDueUrl, 5},
    {"FirstOfItsCategoryDownUntilTheRunsEnd",
     [](SiteRuns& t) {
       t.FailTimes(kFirstDueUrl, Passing(kUnavailable), 2);
       t.Run();
     },
     kFirstDueUrl, 5},
    // Killed right after its line at the run's end: the next run passes the books after it.
    {"KilledRightAfterTheFirstOfItsCategory",
     [](SiteRuns& t) {
       t.FailTimes(kFirstDueUrl, Passing(kUnavailable), 2);
       t.Run({Way::Kill, Moment::AfterAppend, 6});
       t.prepare_ = nullptr;
       t.Run();
     },
     kFirstDueUrl, 5},
    // Killed after the last other book's line, before the run's end: the next run fetches the book.
    {"KilledWhileDueAfterTheLastLine",
     [](SiteRuns& t) {
       t.FailTimes(kDueUrl, Passing(kUnavailable), 2);
       t.Run({Way::Kill, Moment::AfterAppend, 5});
       t.prepare_ = nullptr;
       t.Run();
     },
     kDueUrl, 5},
    // Killed with a book of a later category still to come: the next run begins at the due book.
    {"KilledWhileDueBeforeALaterBook",
     [](SiteRuns& t) {
       t.FailTimes(kDueUrl, Passing(kUnavailable), 2);
       t.Run({Way::Kill, Moment::AfterAppend, 4});
       t.prepare_ = nullptr;
       t.Run();
     },
     kDueUrl, 4},
    // A stop keeps the run's end from its last try: the book waits for the next run, which says so.
    {"StoppedWhileDue",
     [](SiteRuns& t) {
       t.FailTimes(kDueUrl, Passing(kUnavailable), 2);
       RunWindow& stopped = t.Run({Way::Stop, Moment::DetailFetch, 7});
       const std::string due = Sj("詳細ページを取れなかった 1件は次の実行で取り直します");
       EXPECT_THAT(stopped.Log, Contains(due));
       EXPECT_THAT(stopped.Memo, Contains(due));
       EXPECT_EQ(stopped.Status.back(), due);
       t.prepare_ = nullptr;
       t.Run();
     },
     kDueUrl, 4},
    // Three fetches in a row unanswered, the due book's two among them, still end the run; the
    // book is kept, and the next run writes it in its category's turn.
    {"SiteSilentWhileDue",
     [](SiteRuns& t) {
       t.FailTimes(kDueUrl, Passing(kSilent), 2);
       t.Break(ListUrl(7, 2), kSilent);
       RunWindow& silent = t.Run();
       EXPECT_EQ(std::count(silent.Downloads.begin(), silent.Downloads.end(), kDueUrl), 2);
       EXPECT_THAT(silent.Log, Contains(Sj("詳細ページを取れなかった 1件は次の実行で取り直します")));
       t.Heal();
       t.Run();
     },
     kDueUrl, 3},
};

INSTANTIATE_TEST_SUITE_P(Rows, DueBooks, testing::ValuesIn(kDueRows),
                         [](const testing::TestParamInfo<DueRow>& info) { return std::string(info.param.name); });

// Still failing at the run's end, the book is written from its list line, as one whose page is
// not there (a 404) is at once: the same line, after its neighbours'.
TEST_F(SiteRuns, ADetailPageDownForTheWholeRunIsWrittenFromItsListLineAtTheEnd) {
  Break(kDueUrl, kNotFound);
  Run();
  const std::string lasting = Master();
  host_ = test::MakeHostLayout("passing");
  WriteTrcIni();
  Heal();
  Break(kDueUrl, Passing(kUnavailable));
  RunWindow& run = Run();
  EXPECT_EQ(Master(), LineMovedAfter(lasting, kDueUrl, 5));
  EXPECT_EQ(std::count(run.Downloads.begin(), run.Downloads.end(), kDueUrl), 3);
  EXPECT_THAT(run.Log, Contains(kDueUrl + kLeftDue));
  EXPECT_THAT(run.Log, Contains(kDueUrl + Sj("の詳細ページを失敗、一覧の行から書き込みます: サーバーの応答が 503 "
                                             "Service Unavailable でした")));
  // Written, so nothing is left due and the issue is done.
  EXPECT_THAT(run.Status, Not(Contains(testing::HasSubstr(Sj("次の実行で取り直します")))));
  EXPECT_THAT(Run().Log, ElementsAre("*** Sorvik DLL ***", SkipLine(7)));
}

// -- The master file is the truth: whatever became of the record or the file, and whatever index
// the site served, every book of an issue stands in the master file once and nothing is lost.

// The file's lines whatever their line ends, blank ones left out, in order: how an edited file is
// compared, where byte for byte cannot be.
std::vector<std::string> SortedLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : bytes + "\n") {
    if (c != '\r' && c != '\n') {
      line += c;
      continue;
    }
    if (line.find_first_not_of(' ') != std::string::npos) lines.push_back(line);
    line.clear();
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

class TruthRuns : public SiteRuns {
 public:
  using Resume::host_;
  using Resume::reference_;
  void SetMaster(const std::string& bytes) { test::WriteBytes(host_ / "QuirvoMas.csv", bytes); }
  void LoseRecord() { fs::remove(Record()); }
  // The harvest of issue 7 cut off by a kill after its third book's line, its record lost.
  void KilledAtHalfAndRecordLost() {
    Run({Way::Kill, Moment::AfterAppend, 3});
    LoseRecord();
  }
  void ServeHeading(const std::string& utf8) { pages_[kIndex] = Sj("<html><b>" + utf8 + "</b></html>\n"); }
  std::string ReplaceAllIn(const std::string& text, const std::string& from, const std::string& to) const {
    return ReplaceAll(text, from, to);
  }
  std::string hostLine = Sj("\"手で入れた本\",\"題\"");
};

struct TruthRow {
  const char* name;
  void (*play)(TruthRuns& t);
  // What the master file holds in the end: issue 7's uninterrupted run unless given.
  std::string (*expected)(const TruthRuns& t) = nullptr;
  // The file was edited by hand or by the host: its lines are compared, not its bytes.
  bool edited = false;
  friend void PrintTo(const TruthRow& r, std::ostream* os) { *os << r.name; }
};

class MasterIsTheTruth : public TruthRuns, public testing::WithParamInterface<TruthRow> {};

TEST_P(MasterIsTheTruth, EveryBookOnceAndNothingLost) {
  const TruthRow& row = GetParam();
  row.play(*this);
  const std::string expected = row.expected ? row.expected(*this) : reference_;
  if (row.edited) {
    EXPECT_THAT(SortedLines(Master()), ElementsAreArray(SortedLines(expected)));
  } else {
    EXPECT_EQ(Master(), expected);
  }
  // Nothing is left to do: the next start appends nothing.
  const std::string now = Master();
  Run();
  EXPECT_EQ(Master(), now);
}

std::string Issue8Only(const TruthRuns& t) { return AsIssue(t.reference_, 8); }

const TruthRow kTruthRows[] = {
    {"RecordAbsent",
     [](TruthRuns& t) {
       t.KilledAtHalfAndRecordLost();
       t.Run();
     }},
    // A flipped bit in the entry of the book being appended: the state before it is taken.
    {"RecordsLastEntryDamaged",
     [](TruthRuns& t) {
       t.Run({Way::Kill, Moment::AfterAppend, 3});
       std::string record = test::ReadBytes(t.Record());
       record[record.rfind("entry ") + 3] ^= 0x04;
       test::WriteBytes(t.Record(), record);
       t.Run();
     }},
    {"RecordsSnapshotDamaged",
     [](TruthRuns& t) {
       t.Run({Way::Kill, Moment::AfterAppend, 3});
       std::string record = test::ReadBytes(t.Record());
       record[record.find("issue ") + 2] ^= 0x20;
       test::WriteBytes(t.Record(), record);
       t.Run();
     }},
    // old/ restored from a backup taken between two interrupted runs.
    {"OldFolderRestoredFromACopy",
     [](TruthRuns& t) {
       t.Run({Way::Stop, Moment::DetailFetch, 2});
       const fs::path old = t.host_ / "data" / "old";
       const fs::path copy = t.host_ / "old-copy";
       fs::copy(old, copy, fs::copy_options::recursive);
       t.Run({Way::Kill, Moment::AfterAppend, 3});
       fs::remove_all(old);
       fs::copy(copy, old, fs::copy_options::recursive);
       t.Run();
     }},
    {"MasterSavedWithLfLineEnds",
     [](TruthRuns& t) {
       t.KilledAtHalfAndRecordLost();
       t.SetMaster(t.ReplaceAllIn(t.Master(), "\r\n", "\n"));
       t.Run();
     },
     nullptr, true},
    {"MasterSavedWithCrCrLfLineEnds",
     [](TruthRuns& t) {
       t.KilledAtHalfAndRecordLost();
       t.SetMaster(t.ReplaceAllIn(t.Master(), "\r\n", "\r\r\n"));
       t.Run();
     },
     nullptr, true},
    {"BlankLastLine",
     [](TruthRuns& t) {
       t.KilledAtHalfAndRecordLost();
       t.SetMaster(t.Master() + "  \r\n\r\n");
       t.Run();
     },
     nullptr, true},
    {"LastLinesLineEndRemoved",
     [](TruthRuns& t) {
       t.KilledAtHalfAndRecordLost();
       const std::string m = t.Master();
       t.SetMaster(m.substr(0, m.size() - 2));
       t.Run();
     },
     nullptr, true},
    {"HandTypedLineAfterSorviks",
     [](TruthRuns& t) {
       t.KilledAtHalfAndRecordLost();
       t.SetMaster(t.Master() + t.hostLine + "\r\n");
       t.Run();
     },
     [](const TruthRuns& t) { return t.reference_ + t.hostLine + "\r\n"; }, true},
    // With the record kept: the host sorts its file, older issues' lines among the new ones.
    {"SortedByTheHostWithOlderLines",
     [](TruthRuns& t) {
       t.SetMaster(AsIssue(t.reference_, 6));
       t.Run({Way::Kill, Moment::AfterAppend, 3});
       std::vector<std::string> lines = SortedLines(t.Master());
       std::string sorted;
       for (const std::string& line : lines) sorted += line + "\r\n";
       t.SetMaster(sorted);
       t.Run();
     },
     [](const TruthRuns& t) { return AsIssue(t.reference_, 6) + t.reference_; }, true},
    // An older index served again (a proxy, a cache) between two runs of the newer issue.
    {"OlderIndexBetweenTwoRunsOfTheNewer",
     [](TruthRuns& t) {
       t.ServeIssue(8);
       t.Run({Way::Stop, Moment::DetailFetch, 3});
       t.ServeIssue(7);
       t.Run();
       t.ServeIssue(8);
       t.Run();
     },
     Issue8Only},
    {"IssuesServedAThenBThenAThenB",
     [](TruthRuns& t) {
       t.Run();
       t.ServeIssue(8);
       t.Run();
       t.ServeIssue(7);
       t.Run();
       t.ServeIssue(8);
       t.Run();
     },
     [](const TruthRuns& t) { return t.reference_ + AsIssue(t.reference_, 8); }},
    // The older issue again with the record lost too: the master file's lines stand.
    {"OlderIndexAfterTheRecordAndTheMarkWereLost",
     [](TruthRuns& t) {
       t.Run();
       t.ServeIssue(8);
       t.Run();
       fs::remove(t.Record());
       fs::remove(t.host_ / "data" / "old" / "sorvik.issue");
       t.ServeIssue(7);
       t.Run();
     },
     [](const TruthRuns& t) { return t.reference_ + AsIssue(t.reference_, 8); }},
    // The same issue number under a corrected date: the rest of its lines keep the first date.
    {"DateCorrectedMidIssue",
     [](TruthRuns& t) {
       t.Run({Way::Stop, Moment::DetailFetch, 3});
       t.ServeHeading("7号 12月20日発行");
       t.Run();
     }},
    {"DateCorrectedAfterAFinishedRun",
     [](TruthRuns& t) {
       t.Run();
       t.ServeHeading("7号 12月20日発行");
       t.Run();
     }},
    // Written from its list line while its detail page failed; found whole later, it is the
    // same book.
    {"BookFirstWrittenFromItsListLine",
     [](TruthRuns& t) {
       t.Break(kRoot + "/detail/a1", kUnavailable);
       t.Run();
       t.before = t.Master();
       t.LoseRecord();
       t.Heal();
       t.Run();
     },
     [](const TruthRuns& t) { return t.before; }},
    // Two list pages up at the first run, the third answering 404 until the next.
    {"ListPagesPublishedInTwoSteps",
     [](TruthRuns& t) {
       t.Break(ListUrl(7, 2), kNotFound);
       t.Run();
       t.Run();
       t.Heal();
       t.Run();
     }},
};

INSTANTIATE_TEST_SUITE_P(Rows, MasterIsTheTruth, testing::ValuesIn(kTruthRows),
                         [](const testing::TestParamInfo<TruthRow>& info) { return std::string(info.param.name); });

// Each state the record went through in one harvest, put back after the harvest ended: the
// master file wins, the run appends nothing, and its log says so in one line.
TEST_F(Resume, ARecordRolledBackToAnyEarlierStateCostsNoLine) {
  std::vector<std::string> states;
  prepare_ = [&](RunWindow& w) {
    w.OnMemoAdd = [&](const std::string&) { states.push_back(test::ReadBytes(Record())); };
  };
  Run();
  prepare_ = nullptr;
  ASSERT_EQ(states.size(), static_cast<std::size_t>(kBookCount));
  for (std::size_t k = 0; k < states.size(); ++k) {
    SCOPED_TRACE("the state after book " + std::to_string(k + 1));
    host_ = test::MakeHostLayout("rolled-back-" + std::to_string(k));
    WriteTrcIni();
    test::WriteBytes(host_ / "QuirvoMas.csv", reference_);
    fs::create_directories(Record().parent_path());
    test::WriteBytes(Record(), states[k]);
    RunWindow& run = Run();
    EXPECT_EQ(Master(), reference_);
    EXPECT_EQ(run.Waits, 0);
    const int ahead = kBookCount - 1 - static_cast<int>(k);
    if (ahead > 0) {
      EXPECT_THAT(run.Log, Contains(Sj("取得記録と QuirvoMas.csv が食い違うため QuirvoMas.csv に従いました "
                                       "(QuirvoMas.csv にある ") +
                                    std::to_string(ahead) + Sj("件は追加せず、ない 0件は書き込みました)")));
    }
    EXPECT_THAT(Run().Log, ElementsAre("*** Sorvik DLL ***", SkipLine(7)));
  }
}

// A stop while a long master file is read (the button, a close, SIGTERM: each reaches the run as
// a stop request served between two of the read's buffers) ends the run before its first record:
// nothing is appended, and the next run harvests the issue whole.
TEST_F(Resume, AStopDuringTheMasterFilesReadAppendsNothing) {
  const std::string issue6 = AsIssue(reference_, 6);
  std::string older;
  while (older.size() < TMasterBooks::kReadSize + 1) older += issue6;
  test::WriteBytes(host_ / "QuirvoMas.csv", older);
  RunWindow& stopped = Run({Way::Stop, Moment::BetweenEntries, 1});
  EXPECT_THAT(stopped.Log, ElementsAre("*** Sorvik DLL ***", SkipLine(7)));
  EXPECT_THAT(stopped.Fetched, ElementsAre(kRoot + "/trc-japa/shinkan.htm"));
  EXPECT_EQ(Master(), older);
  Run();
  EXPECT_EQ(Master(), older + reference_);
}

// Lines the record counts and the file lacks (the host took them out) are written again.
TEST_F(Resume, BooksTheRecordCountsAndTheFileLacksAreWritten) {
  Run({Way::Stop, Moment::DetailFetch, 3});
  const std::string kept = Lines(Master()).at(1) + "\r\n";
  test::WriteBytes(host_ / "QuirvoMas.csv", kept);
  RunWindow& run = Run();
  EXPECT_THAT(SortedLines(Master()), ElementsAreArray(SortedLines(reference_)));
  EXPECT_THAT(run.Log, Contains(Sj("取得記録と QuirvoMas.csv が食い違うため QuirvoMas.csv に従いました "
                                   "(QuirvoMas.csv にある 0件は追加せず、ない 1件は書き込みました)")));
}

// The index names an issue before the one begun here: one line, and nothing is fetched or
// changed.
TEST_F(Resume, AnOlderIssueChangesNothingAndSaysSo) {
  ServeIssue(8);
  Run({Way::Stop, Moment::DetailFetch, 3});
  const std::string master = Master();
  const std::string record = test::ReadBytes(Record());
  ServeIssue(7);
  RunWindow& older = Run();
  EXPECT_THAT(
      older.Log,
      ElementsAre("*** Sorvik DLL ***",
                  Sj("7号は取得済みまたは取得中の 8号より前の号です: 古い索引とみなし、何も取得も変更もしません")));
  EXPECT_THAT(older.Fetched, ElementsAre(kRoot + "/trc-japa/shinkan.htm"));
  EXPECT_EQ(Master(), master);
  EXPECT_EQ(test::ReadBytes(Record()), record);
}

// Where every category of the run is not published yet, the run costs one request each and its
// last word says so, in the log, the memo and the status bar, the window left up to be read.
TEST_F(Resume, NothingPublishedYetIsSaidWhereTheUserLooks) {
  for (int c : {0, 1, 2}) {
    pages_.erase(ListUrl(7, c));
    failures_[ListUrl(7, c)] = TPageFailure{Sj("サーバーの応答が 404 Not Found でした"), true, false};
  }
  RunWindow& run = Run();
  const std::string said = Sj("この号の一覧はまだ公開されていません: 何も追加していません (次の実行でまた確かめます)");
  EXPECT_THAT(run.Log, Contains(Sj("この号で残っているのはまだ公開されていない分野 3 だけです: 実行ごとに 1分野 "
                                   "1回ずつ確かめます")));
  EXPECT_EQ(run.Memo.back(), said);
  EXPECT_EQ(run.Status.back(), said);
  EXPECT_TRUE(run.KeptOpen);
  EXPECT_EQ(run.Fetched.size(), 4u);
  EXPECT_EQ(Master(), "");
}

// Once the other categories are written, a run with only an unpublished one left asks for that
// page alone and says so in one line; the window closes as after any run that wrote nothing.
TEST_F(Resume, OnlyUnpublishedLeftCostsOneRequestEach) {
  pages_.erase(ListUrl(7, 2));
  failures_[ListUrl(7, 2)] = TPageFailure{Sj("サーバーの応答が 404 Not Found でした"), true, false};
  Run();
  RunWindow& again = Run();
  EXPECT_THAT(again.Fetched, ElementsAre(kRoot + "/trc-japa/shinkan.htm", ListUrl(7, 2)));
  EXPECT_THAT(again.Log, Contains(Sj("この号で残っているのはまだ公開されていない分野 1 だけです: 実行ごとに 1分野 "
                                     "1回ずつ確かめます")));
  EXPECT_FALSE(again.KeptOpen);
}

// At the next issue, every category the old one left whose page never came, and every book of it
// that the master file lacks, is named before the new issue is harvested.
TEST_F(Resume, ANewIssueNamesWhatTheOldOneNeverGot) {
  pages_.erase(ListUrl(7, 2));
  failures_[ListUrl(7, 2)] = TPageFailure{Sj("サーバーの応答が 404 Not Found でした"), true, false};
  Run({Way::Stop, Moment::DetailFetch, 3});  // 哲学 stopped after two books, 占い never published
  ServeIssue(8);
  RunWindow& next = Run();
  const std::vector<std::string> named(next.Log.begin() + 2, next.Log.begin() + 5);
  EXPECT_THAT(named,
              ElementsAre(Sj("前の号 7号の 哲学・思想・心理: 書き込まれなかった本 本A3 (") + kRoot + "/detail/a3)",
                          Sj("前の号 7号の 宗教・民族・人類: 書き込まれなかった本 本B1 (") + kRoot + "/detail/b1)",
                          Sj("前の号 7号の 占い・精神世界: 一覧が届かないまま次の号に移ります")));
  EXPECT_EQ(Master(), Lines(reference_).at(0) + "\r\n" + Lines(reference_).at(1) + "\r\n" + AsIssue(reference_, 8));
}

}  // namespace
}  // namespace sorvik
