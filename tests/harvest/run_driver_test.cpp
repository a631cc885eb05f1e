// The run driver: change check, category loop, stop and skip, saved index, log and memo lines.
#include "harvest/run_driver.h"

#include <gmock/gmock.h>

#include "books/categories.h"
#include "fake_run_form.h"
#include "support/temp_dir.h"
#include "test_env.h"

namespace sorvik {
namespace {

using test::Sj;
using testing::Contains;
using testing::ElementsAre;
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
    form_.dataDir = (host_ / "data").string();
    form_.exeDir = (host_ / "plugin").string() + "/";
    Serve(kIndexUrl, "<html><b>7号 12月19日発行</b></html>\n");
    for (bool& t : form_.ticks) t = false;
  }

  void Serve(const std::string& url, const std::string& utf8) {
    auto file = host_ / ("page" + std::to_string(served_++) + ".htm");
    test::WriteBytes(file, Sj(utf8));
    form_.pages[url] = file;
  }
  // Ticks category `index` and serves its list page with one book named after it.
  void Tick(int index) {
    form_.ticks[index] = true;
    Serve(ListUrl(std::string(CategoryCodes[index])), ListPage("本" + std::to_string(index)));
  }
  std::filesystem::path Saved() const { return host_ / "data" / "old" / "sorvik.html"; }
  std::string Master() const {
    auto p = host_ / "QuirvoMas.csv";
    return std::filesystem::exists(p) ? test::ReadBytes(p) : "";
  }
  void SaveCurrentIndex() {
    std::filesystem::create_directories(Saved().parent_path());
    std::filesystem::copy_file(form_.pages[kIndexUrl], Saved(), std::filesystem::copy_options::overwrite_existing);
  }
  std::vector<std::string> Fetched(const std::string& prefix) const {
    std::vector<std::string> r;
    for (const auto& u : form_.fetched)
      if (u.rfind(prefix, 0) == 0) r.push_back(u);
    return r;
  }

  std::filesystem::path host_;
  int served_ = 0;
  test::FakeRunForm form_;
};

TEST_F(RunDriver, FirstRunFetchesTickedCategoriesAndSavesTheIndex) {
  Tick(0);
  Tick(32);
  ExecuteRun(form_);
  EXPECT_THAT(Fetched(kRoot + "/0007/"), ElementsAre(ListUrl("10"), ListUrl("90")));
  EXPECT_EQ(test::ReadBytes(Saved()), test::ReadBytes(form_.pages[kIndexUrl]));
  EXPECT_THAT(form_.memo, ElementsAre(Sj("本0"), Sj("本32")));
  EXPECT_EQ(form_.log.front(), "*** Sorvik DLL ***");
  EXPECT_THAT(form_.log, Contains(ListUrl("10") + Sj("ダウンロード")));
  EXPECT_THAT(form_.log, Contains(ListUrl("90") + Sj("ダウンロード")));
  EXPECT_EQ(form_.activity.front(), Sj("図書館流通センターダウンロード"));
  EXPECT_EQ(form_.activity.size(), 41u);  // the run's caption, then every category's, ticked or not
  EXPECT_EQ(form_.activity.back(), Sj("その他ダウンロード中..."));
  EXPECT_NE(Master().find(Sj("\"本0\"")), std::string::npos);
  EXPECT_TRUE(form_.buttonsDisabled);
  for (const char* f : {"TRCTemp.Html", "ichiran.html", "Temp.Html"}) {
    EXPECT_FALSE(std::filesystem::exists(GetTempDir() + f)) << f;
  }
}

TEST_F(RunDriver, UnchangedIndexSkipsTheRun) {
  Tick(0);
  SaveCurrentIndex();
  ExecuteRun(form_);
  EXPECT_THAT(form_.log, ElementsAre("*** Sorvik DLL ***", kRoot + "/0007/japa/t_a.htm" + Sj("スキップ")));
  EXPECT_TRUE(form_.memo.empty());
  EXPECT_THAT(form_.activity, ElementsAre(Sj("図書館流通センターダウンロード")));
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
  if (GetParam().value) form_.hostSettings["CheckEdited_Checked"] = GetParam().value;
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
  form_.beforeDownload = [this](const std::string& url) {
    if (url == ListUrl("14")) form_.stop = true;
  };
  ExecuteRun(form_);
  EXPECT_THAT(Fetched(kRoot + "/0007/"), ElementsAre(ListUrl("10"), ListUrl("11")));
  for (const char* code : {"14", "15"}) {
    EXPECT_THAT(form_.log, Contains(ListUrl(code) + Sj("ダウンロード")));
    EXPECT_THAT(form_.log, Contains(ListUrl(code) + Sj("を失敗")));
  }
  EXPECT_THAT(form_.memo, ElementsAre(Sj("本0"), Sj("本1"), Sj("Sorvik失敗"), Sj("Sorvik失敗")));
  EXPECT_TRUE(std::filesystem::exists(Saved()));  // the first ticked category's turn succeeded
}

TEST_F(RunDriver, SkipDuringTheFirstScanKeepsTheSavedIndexAndReadsNoMoreBooks) {
  Tick(0);
  Tick(1);
  form_.beforeDownload = [this](const std::string& url) {
    if (url.find("/detail/") != std::string::npos) form_.skip = true;
  };
  ExecuteRun(form_);
  EXPECT_THAT(Fetched(kRoot + "/0007/"), ElementsAre(ListUrl("10"), ListUrl("11")));
  EXPECT_TRUE(form_.memo.empty());  // the book whose download Skip cut off is left to the next run
  EXPECT_FALSE(std::filesystem::exists(Saved()));
}

TEST_F(RunDriver, FirstTickedCategoryFailingLeavesTheIndexUnsaved) {
  Tick(0);
  Tick(1);
  form_.pages.erase(ListUrl("10"));
  ExecuteRun(form_);
  EXPECT_THAT(form_.memo, ElementsAre(Sj("Sorvik失敗"), Sj("本1")));
  EXPECT_FALSE(std::filesystem::exists(Saved()));
}

TEST_F(RunDriver, OnlyTheLastCategoryTicked) {
  Tick(39);
  ExecuteRun(form_);
  EXPECT_THAT(Fetched(kRoot + "/0007/"), ElementsAre(ListUrl("9")));
  EXPECT_EQ(form_.activity.size(), 41u);
  EXPECT_TRUE(std::filesystem::exists(Saved()));
}

TEST_F(RunDriver, AnImpossibleReleaseDateEndsTheRunWithTheFailureLine) {
  Tick(0);
  Serve(kIndexUrl, "<b>7号 2月30日発行</b>");
  ExecuteRun(form_);
  EXPECT_THAT(form_.log, ElementsAre("*** Sorvik DLL ***", "ERROR " + Sj("図書館流通センター失敗.")));
  EXPECT_THAT(form_.activity, ElementsAre(Sj("図書館流通センターダウンロード")));
  EXPECT_TRUE(form_.buttonsDisabled);
}

TEST_F(RunDriver, NoIndexMeansIssueZeroAndTheFirstCentury) {
  Tick(0);
  form_.pages.erase(kIndexUrl);
  Serve(kRoot + "/0000/japa/j_10.htm", ListPage("本0"));
  ExecuteRun(form_);
  EXPECT_THAT(Fetched(kRoot + "/0000/"), ElementsAre(kRoot + "/0000/japa/j_10.htm"));
  EXPECT_NE(Master().find(",18991224,"), std::string::npos);
}

TEST_F(RunDriver, RunStartClearsEarlierRequests) {
  Tick(0);
  form_.stop = form_.skip = true;
  ExecuteRun(form_);
  EXPECT_THAT(form_.memo, ElementsAre(Sj("本0")));
}

}  // namespace
}  // namespace sorvik
