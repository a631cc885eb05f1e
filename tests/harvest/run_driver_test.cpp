// The run driver: change check, category loop, stop and skip, saved index, log and memo lines.
#include "harvest/run_driver.h"

#include <gmock/gmock.h>

#include <functional>

#include "allocation_budget.h"
#include "books/categories.h"
#include "fake_run_form.h"
#include "harvest/run_lock.h"
#include "support/files/data_folder_lock.h"
#include "support/files/temp_dir.h"
#include "support/text/cp932.h"
#include "test_env.h"

namespace sorvik {
namespace {

using test::Sj;
using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::Not;

const std::string kRoot = "http://site.test";
const std::string kIndexUrl = kRoot + "/trc-japa/shinkan.htm";

std::string ListUrl(const std::string& code) { return kRoot + "/0007/japa/j_" + code + ".htm"; }

// One book per list page, its detail page missing, so each book is written from its list line.
std::string ListPage(const std::string& title) {
  return "<html><body><p>【新刊】</p>\n<a href=\"" + kRoot + "/detail/" + title + "\">" + title +
         "</a><br>\nシリーズ<br>\n山田太郎;東京書房/発売 ;1500円;913;x;4-1234-5678-9 注\n</body></html>\n";
}

class RunDriver : public testing::Test {
 protected:
  void SetUp() override {
    host_ = test::MakeHostLayout("host");
    test::WriteBytes(host_ / "trc.ini", "[Site]\r\nRoot=" + kRoot + "\r\n");
    form_.DataFolder = (host_ / "data").string();
    form_.ExeDir = (host_ / "plugin").string() + "/";
    Serve(kIndexUrl, "<html><b>7号 12月19日発行</b></html>\n");
    for (bool& t : form_.Ticks) t = false;
  }

  void Serve(const std::string& url, const std::string& utf8) { form_.Pages[url] = Sj(utf8); }
  // Ticks category `index` and serves its list page with one book named after it.
  void Tick(int index) {
    form_.Ticks[index] = true;
    Serve(ListUrl(std::string(CategoryCodes[index])), ListPage("本" + std::to_string(index)));
  }
  std::filesystem::path Saved() const { return host_ / "data" / "old" / "sorvik.html"; }
  std::string Master() const {
    auto p = host_ / "QuirvoMas.csv";
    return std::filesystem::exists(p) ? test::ReadBytes(p) : "";
  }
  void SaveCurrentIndex() {
    std::filesystem::create_directories(Saved().parent_path());
    test::WriteBytes(Saved(), form_.Pages[kIndexUrl]);
  }
  std::vector<std::string> Fetched(const std::string& prefix) const {
    std::vector<std::string> r;
    for (const auto& u : form_.Fetched)
      if (u.rfind(prefix, 0) == 0) r.push_back(u);
    return r;
  }

  std::filesystem::path host_;
  test::FakeRunForm form_;
};

// A run killed while it replaced the record left its new file behind; the next run clears it.
TEST_F(RunDriver, ARunRemovesWhatAKilledRunLeftBehind) {
  std::filesystem::create_directories(host_ / "data" / "old");
  test::WriteBytes(host_ / "data" / "old" / "sorvik.resume.k3Xq9a", "left by a killed run");
  ExecuteRun(form_);
  EXPECT_FALSE(std::filesystem::exists(host_ / "data" / "old" / "sorvik.resume.k3Xq9a"));
}

TEST_F(RunDriver, FirstRunFetchesTickedCategoriesAndSavesTheIndex) {
  Tick(0);
  Tick(32);
  ExecuteRun(form_);
  EXPECT_THAT(Fetched(kRoot + "/0007/"), ElementsAre(ListUrl("10"), ListUrl("90")));
  EXPECT_EQ(test::ReadBytes(Saved()), form_.Pages[kIndexUrl]);
  EXPECT_THAT(form_.Memo, ElementsAre(Sj("本0"), Sj("本32")));
  EXPECT_EQ(form_.Log.front(), "*** Sorvik DLL ***");
  EXPECT_THAT(form_.Log, Contains(ListUrl("10") + Sj("ダウンロード")));
  EXPECT_THAT(form_.Log, Contains(ListUrl("90") + Sj("ダウンロード")));
  EXPECT_EQ(form_.Activity.front(), Sj("図書館流通センターダウンロード"));
  EXPECT_EQ(form_.Activity.size(), 41u);  // the run's caption, then every category's, ticked or not
  EXPECT_EQ(form_.Activity.back(), Sj("その他ダウンロード中..."));
  EXPECT_NE(Master().find(Sj("\"本0\"")), std::string::npos);
  EXPECT_TRUE(form_.ButtonsDisabled);
  for (const char* f : {"TRCTemp.Html", "ichiran.html", "Temp.Html"}) {
    EXPECT_FALSE(std::filesystem::exists(GetTempDir() + f)) << f;
  }
}

TEST_F(RunDriver, UnchangedIndexSkipsTheRun) {
  Tick(0);
  SaveCurrentIndex();
  ExecuteRun(form_);
  EXPECT_THAT(form_.Log, ElementsAre("*** Sorvik DLL ***", kRoot + "/0007/japa/t_a.htm" + Sj("スキップ")));
  EXPECT_TRUE(form_.Memo.empty());
  EXPECT_THAT(form_.Activity, ElementsAre(Sj("図書館流通センターダウンロード")));
  EXPECT_TRUE(Fetched(kRoot + "/0007/").empty());
  EXPECT_EQ(Master(), "");
}

struct CheckCase {
  const char* name;
  const char* value;  // nullptr: the key is missing
  bool compared;
  friend void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }
};

class ChangeCheckSetting : public RunDriver, public testing::WithParamInterface<CheckCase> {};

TEST_P(ChangeCheckSetting, OnlyExactlyFalseSwitchesTheCheckOff) {
  Tick(0);
  SaveCurrentIndex();
  if (GetParam().value) form_.HostSettings["CheckEdited_Checked"] = GetParam().value;
  ExecuteRun(form_);
  EXPECT_EQ(Fetched(kRoot + "/0007/").empty(), GetParam().compared);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChangeCheckSetting,
                         testing::Values(CheckCase{"ExactlyFalse", "False", false},
                                         CheckCase{"SmallFalse", "false", true}, CheckCase{"True", "True", true},
                                         CheckCase{"Missing", nullptr, true}, CheckCase{"Empty", "", true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(RunDriver, StopDuringTheThirdListPageFailsItAndEveryLaterOne) {
  for (int i : {0, 1, 2, 3}) Tick(i);
  form_.OnDownload = [this](const std::string& url) {
    if (url == ListUrl("14")) form_.Stop = true;
    return true;
  };
  ExecuteRun(form_);
  EXPECT_THAT(Fetched(kRoot + "/0007/"), ElementsAre(ListUrl("10"), ListUrl("11")));
  for (const char* code : {"14", "15"}) {
    EXPECT_THAT(form_.Log, Contains(ListUrl(code) + Sj("ダウンロード")));
    EXPECT_THAT(form_.Log, Contains(ListUrl(code) + Sj("を失敗 (次の実行で取り直します)")));
  }
  EXPECT_THAT(form_.Memo, ElementsAre(Sj("本0"), Sj("本1"), Sj("Sorvik失敗: 占い・精神世界 (次の実行で取り直します)"),
                                      Sj("Sorvik失敗: 人生訓 (次の実行で取り直します)")));
  // The saved index stands for an issue done, and this one is not.
  EXPECT_FALSE(std::filesystem::exists(Saved()));
}

TEST_F(RunDriver, SkipDuringTheFirstScanKeepsTheSavedIndexAndReadsNoMoreBooks) {
  Tick(0);
  Tick(1);
  form_.OnDownload = [this](const std::string& url) {
    if (url.find("/detail/") != std::string::npos) form_.Skip = true;
    return true;
  };
  ExecuteRun(form_);
  EXPECT_THAT(Fetched(kRoot + "/0007/"), ElementsAre(ListUrl("10"), ListUrl("11")));
  EXPECT_TRUE(form_.Memo.empty());  // the book whose download Skip cut off is left to the next run
  EXPECT_FALSE(std::filesystem::exists(Saved()));
}

TEST_F(RunDriver, FirstTickedCategoryFailingLeavesTheIndexUnsaved) {
  Tick(0);
  Tick(1);
  form_.Pages.erase(ListUrl("10"));
  ExecuteRun(form_);
  EXPECT_THAT(form_.Memo, ElementsAre(Sj("Sorvik失敗: 哲学・思想・心理 (次の実行で取り直します)"), Sj("本1")));
  EXPECT_FALSE(std::filesystem::exists(Saved()));
}

TEST_F(RunDriver, OnlyTheLastCategoryTicked) {
  Tick(39);
  ExecuteRun(form_);
  EXPECT_THAT(Fetched(kRoot + "/0007/"), ElementsAre(ListUrl("9")));
  EXPECT_EQ(form_.Activity.size(), 41u);
  EXPECT_TRUE(std::filesystem::exists(Saved()));
}

TEST_F(RunDriver, AnImpossibleReleaseDateEndsTheRunWithTheFailureLine) {
  Tick(0);
  Serve(kIndexUrl, "<b>7号 2月30日発行</b>");
  ExecuteRun(form_);
  EXPECT_THAT(form_.Log, ElementsAre("*** Sorvik DLL ***", "ERROR " + Sj("図書館流通センター失敗."),
                                     "ERROR " + kIndexUrl + Sj(" の発行日 2月30日 は暦にない日付です")));
  EXPECT_THAT(form_.Activity, ElementsAre(Sj("図書館流通センターダウンロード")));
  EXPECT_TRUE(form_.ButtonsDisabled);
}

// A failure that ends the run says which file failed and why, after the run's own failure line.
// A master file that cannot be read is found before any list page is fetched: without it the
// run cannot know which books are written.
TEST_F(RunDriver, AMasterFileThatCannotBeReadIsNamedInTheLog) {
  Tick(0);
  Tick(1);
  std::filesystem::create_directory(host_ / "QuirvoMas.csv");
  ExecuteRun(form_);
  // Named as the host's folder, not as the plug-in's folder and "..".
  const std::string master = (host_ / "QuirvoMas.csv").string();
  const std::string why =
      "ERROR " + master + Sj(" を読み込めません: Is a directory: 書き込み済みの本が分からないため何も追加しません");
  EXPECT_THAT(form_.Log, ElementsAre("*** Sorvik DLL ***", "ERROR " + Sj("図書館流通センター失敗."), why));
  EXPECT_THAT(Fetched(kRoot + "/0007/"), testing::IsEmpty());
  EXPECT_TRUE(form_.KeptOpen);
}

TEST_F(RunDriver, AMissingDataFolderIsMadeWithItsParents) {
  Tick(0);
  form_.DataFolder = (host_ / "deep" / "er" / "data").string();
  ExecuteRun(form_);
  EXPECT_TRUE(std::filesystem::exists(host_ / "deep" / "er" / "data" / "old" / "sorvik.html"));
  EXPECT_THAT(form_.Memo, ElementsAre(Sj("本0")));
}

// Without a data folder there is no saved index, so the change check could never skip a run and
// every run would append every book again: nothing is fetched or appended, and the user is told.
struct UnusableDataRow {
  const char* name;
  std::function<std::string(const std::filesystem::path& host)> prepare;  // the data folder to use
  std::string says;                                                       // what the report names, as UTF-8
  friend void PrintTo(const UnusableDataRow& r, std::ostream* os) { *os << r.name; }
};

class UnusableDataFolder : public RunDriver, public testing::WithParamInterface<UnusableDataRow> {};

TEST_P(UnusableDataFolder, AppendsNothingAndSaysSo) {
  Tick(0);
  form_.DataFolder = GetParam().prepare(host_);
  testing::internal::CaptureStderr();
  ExecuteRun(form_);
  const std::string console = testing::internal::GetCapturedStderr();

  EXPECT_EQ(Master(), "");
  EXPECT_THAT(form_.Fetched, testing::IsEmpty());
  std::string named = GetParam().says;
  named.replace(named.find("@HOST@"), 6, host_.string());
  const std::string says = Sj("データフォルダを使えません: " + named);
  ASSERT_THAT(form_.Status, ElementsAre(says));
  EXPECT_EQ(console, "sorvik: " + Cp932ToUtf8(says) + "\n");
  EXPECT_THAT(form_.Log, ElementsAre("ERROR " + Sj("図書館流通センター失敗."), "ERROR " + says));
  EXPECT_TRUE(form_.ButtonsDisabled);
  // The status bar cuts it short and the data folder's log cannot take it: the memo shows it
  // whole, after the failure line as the log has them, the window stays to be read, and the log
  // beside the executable keeps a copy.
  EXPECT_THAT(form_.Memo, ElementsAre(Sj("図書館流通センター失敗."), says));
  EXPECT_TRUE(form_.KeptOpen);
  EXPECT_THAT(test::ReadBytes(form_.ExeDir + "sorvik-error.log"),
              testing::HasSubstr("sorvik-error.log: " + says + " (C.ERROR)\r\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableDataFolder,
    testing::Values(UnusableDataRow{"BelowARegularFile",
                                    [](const std::filesystem::path& host) {
                                      test::WriteBytes(host / "file", "x");
                                      return (host / "file" / "data").string();
                                    },
                                    "フォルダ @HOST@/file/data/old を作成できません: Not a directory"},
                    UnusableDataRow{"ARegularFile",
                                    [](const std::filesystem::path& host) {
                                      test::WriteBytes(host / "data.txt", "x");
                                      return (host / "data.txt").string();
                                    },
                                    "フォルダ @HOST@/data.txt/old を作成できません: Not a directory"},
                    UnusableDataRow{"ItsOldFolderIsAFile",
                                    [](const std::filesystem::path& host) {
                                      std::filesystem::create_directories(host / "d2");
                                      test::WriteBytes(host / "d2" / "old", "x");
                                      return (host / "d2").string();
                                    },
                                    "フォルダ @HOST@/d2/old を作成できません: Not a directory"},
                    // Without its lock a run cannot keep another run off the folder.
                    UnusableDataRow{"ItsLockFileIsAFolder",
                                    [](const std::filesystem::path& host) {
                                      std::filesystem::create_directories(host / "d3" / "old" / "sorvik.lock");
                                      return (host / "d3").string();
                                    },
                                    "@HOST@/d3/old/sorvik.lock を作成できません: Is a directory"}),
    [](const auto& info) { return std::string(info.param.name); });

// Another run (another process, whatever its guard or network namespace) holds the data folder:
// this one fetches and appends nothing and writes nothing to the log, as a second copy, and says
// why in the status bar and on standard error. Once the other run is gone, a run goes ahead.
TEST_F(RunDriver, ADataFolderAnotherRunHoldsGetsNothingFromThisRun) {
  Tick(0);
  std::filesystem::create_directories(host_ / "data" / "old");
  const TFileLock other = TryLockFile(RunLockPath(form_.DataFolder));
  ASSERT_EQ(other.state, TFileLock::Taken);
  testing::internal::CaptureStderr();
  ExecuteRun(form_);
  const std::string console = testing::internal::GetCapturedStderr();
  UnlockFile(other);

  const std::string says = Sj("実行しません: データフォルダ ") + form_.DataFolder + Sj(" は別の Sorvik が実行中です");
  EXPECT_EQ(Master(), "");
  EXPECT_THAT(form_.Fetched, testing::IsEmpty());
  EXPECT_THAT(form_.Log, testing::IsEmpty());
  EXPECT_THAT(form_.Status, ElementsAre(says));
  EXPECT_EQ(console, "sorvik: " + Cp932ToUtf8(says) + "\n");

  ExecuteRun(form_);
  EXPECT_NE(Master(), "");
}

// A run that cannot name its issue harvests nothing and changes nothing, and says why: in the
// log, the memo and the status bar.
struct NoIssueRow {
  const char* name;
  std::function<void(test::FakeRunForm& form)> site;
  std::string why;  // UTF-8, after the index's address
  friend void PrintTo(const NoIssueRow& r, std::ostream* os) { *os << r.name; }
};

class NoIssueKnown : public RunDriver, public testing::WithParamInterface<NoIssueRow> {};

TEST_P(NoIssueKnown, FetchesOnlyTheIndexAndChangesNothing) {
  Tick(0);
  Serve(kRoot + "/0000/japa/j_10.htm", ListPage("本0"));
  std::filesystem::create_directories(Saved().parent_path());
  test::WriteBytes(Saved(), "saved");
  test::WriteBytes(host_ / "data" / "old" / "sorvik.resume", "record");
  GetParam().site(form_);
  ExecuteRun(form_);

  const std::string why = kIndexUrl + Sj(GetParam().why);
  EXPECT_THAT(form_.Fetched, ElementsAre(kIndexUrl));
  EXPECT_THAT(form_.Log, ElementsAre("*** Sorvik DLL ***", "ERROR " + why,
                                     "ERROR " + Sj("号が分からないため、一覧を取得せず、何も追加も変更もしません")));
  // The memo has both lines, as the log has them; the status bar the reason.
  EXPECT_THAT(form_.Memo, ElementsAre(why, Sj("号が分からないため、一覧を取得せず、何も追加も変更もしません")));
  EXPECT_EQ(form_.Status.back(), why);
  EXPECT_EQ(Master(), "");
  EXPECT_EQ(test::ReadBytes(Saved()), "saved");
  EXPECT_EQ(test::ReadBytes(host_ / "data" / "old" / "sorvik.resume"), "record");
  EXPECT_FALSE(std::filesystem::exists(GetTempDir() + "TRCTemp.Html"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoIssueKnown,
    testing::Values(
        NoIssueRow{"IndexNotFetched",
                   [](test::FakeRunForm& form) {
                     form.Pages.erase(kIndexUrl);
                     form.Failures[kIndexUrl] = {Sj("サーバーの応答が 503 Service Unavailable でした"), false};
                   },
                   " を取得できません: サーバーの応答が 503 Service Unavailable でした"},
        NoIssueRow{"IndexCutOffBySkip",
                   [](test::FakeRunForm& form) {
                     form.OnDownload = [&form](const std::string&) {
                       form.Skip = true;
                       return false;
                     };
                   },
                   " を取得できません: 取得が中断されました"},
        NoIssueRow{"MaintenancePage",
                   [](test::FakeRunForm& form) { form.Pages[kIndexUrl] = Sj("<p>ただいまメンテナンス中です</p>"); },
                   " に発行号の見出し (「…号 …月…日発行」) がありません"},
        NoIssueRow{"IssueZero", [](test::FakeRunForm& form) { form.Pages[kIndexUrl] = Sj("<b>0号 12月19日発行</b>"); },
                   " の見出しに号の番号がありません"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunDriver, AnIndexRefusedAfterStopHasNoReasonToGive) {
  Tick(0);
  // Stop pressed during the first fetch of the index: it and every later one are refused.
  form_.OnDownload = [&](const std::string&) {
    form_.Stop = true;
    return true;
  };
  ExecuteRun(form_);
  EXPECT_THAT(form_.Log, ElementsAre("*** Sorvik DLL ***", kRoot + "/0000/japa/t_a.htm" + Sj("スキップ")));
}

// A page too large to be held in memory fails as that page's failure: a list or detail page's
// run goes on, an index's run knows no issue and changes nothing. The heap cap leaves the run room for everything but
// the oversized page's nodes (a tag every three bytes); the page carries a heading and a book so that reading it would
// show.
std::string OversizedPageBytes() {
  std::string page = Sj("<html><b>8号 12月19日発行</b>【新刊】<a href=x>大きい本</a><br>列;\n");
  for (int i = 0; i < 100000; ++i) page += "<b>";
  return page;
}

struct OversizedRow {
  const char* name;
  std::string url;  // of the oversized page
  std::string logged;
  std::vector<std::string> memo;
  friend void PrintTo(const OversizedRow& r, std::ostream* os) { *os << r.name; }
};

class OversizedPage : public RunDriver, public testing::WithParamInterface<OversizedRow> {};

TEST_P(OversizedPage, FailsAsThatPage) {
  Tick(0);
  Tick(32);
  form_.Pages[GetParam().url] = OversizedPageBytes();
  {
    test::TAllocationBudget budget(1024 * 1024);
    ExecuteRun(form_);
  }
  EXPECT_THAT(form_.Log, Contains(GetParam().logged));
  EXPECT_THAT(form_.Log, Not(Contains(HasSubstr(Sj("図書館流通センター失敗")))));
  EXPECT_THAT(form_.Memo, ElementsAreArray(GetParam().memo));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, OversizedPage,
    testing::Values(
        OversizedRow{"Index",
                     kIndexUrl,
                     "ERROR " + kIndexUrl + Sj(" を読めません: メモリが足りません"),
                     {kIndexUrl + Sj(" を読めません: メモリが足りません"),
                      Sj("号が分からないため、一覧を取得せず、何も追加も変更もしません")}},
        OversizedRow{"ListPage",
                     ListUrl("10"),
                     ListUrl("10") + Sj("を失敗: メモリが足りません (次の実行で取り直します)"),
                     {Sj("Sorvik失敗: 哲学・思想・心理: メモリが足りません (次の実行で取り直します)"), Sj("本32")}},
        OversizedRow{"DetailPage",
                     Sj(kRoot + "/detail/本0"),
                     Sj(kRoot + "/detail/本0の詳細ページを読めません、一覧の行から書き込みます: メモリが足りません"),
                     {Sj("本0"), Sj("本32")}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(RunDriver, AListPageTooLargeForMemoryIsLeftDueForTheNextRun) {
  Tick(0);
  Tick(32);
  form_.Pages[ListUrl("10")] = OversizedPageBytes();
  {
    test::TAllocationBudget budget(1024 * 1024);
    ExecuteRun(form_);
  }
  Tick(0);  // the page comes whole the next time
  form_.Fetched.clear();
  ExecuteRun(form_);
  // The record held the other category as done, this one as not begun.
  EXPECT_THAT(Fetched(kRoot + "/0007/"), ElementsAre(ListUrl("10")));
  EXPECT_THAT(form_.Memo, ElementsAre(Sj("前回の続きから取得 (取得済み 1分野, 途中の分野で 0件)"), Sj("本0")));
}

TEST_F(RunDriver, RunStartClearsEarlierRequests) {
  Tick(0);
  form_.Stop = form_.Skip = true;
  ExecuteRun(form_);
  EXPECT_THAT(form_.Memo, ElementsAre(Sj("本0")));
}

}  // namespace
}  // namespace sorvik
