// A whole run through the real page fetcher against the fixture server.
#include <gmock/gmock.h>

#include "fake_run_form.h"
#include "fixture_server_process.h"
#include "harvest/page_fetcher.h"
#include "harvest/run_driver.h"
#include "support/date_time.h"
#include "test_env.h"

namespace sorvik {
namespace {

using test::Sj;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;

class RunOverHttp : public testing::Test {
 protected:
  void SetUp() override {
    host_ = test::MakeHostLayout("host");
    site_ = test::MakeDir("site");
    server_ = std::make_unique<fixture::FixtureServerProcess>(site_);
    test::WriteBytes(host_ / "trc.ini", "[Site]\r\nRoot=" + server_->Origin() + "\r\n");
    form_.DataFolder = (host_ / "data").string();
    form_.ExeDir = (host_ / "plugin").string() + "/";
    form_.Download = [this](const std::string& url, const std::string& file) {
      return fetcher_.DownloadFile(url, file);
    };
    for (bool& t : form_.Ticks) t = false;
    // Today's month and day, so the year never rolls over and the date column is today less six days.
    const TDate today = DecodeDate(Today());
    Page("trc-japa/shinkan.htm",
         "<html><b>7号 " + std::to_string(today.Month) + "月" + std::to_string(today.Day) + "日発行</b></html>\n");
  }
  void Page(const std::string& path, const std::string& utf8) {
    std::filesystem::create_directories((site_ / path).parent_path());
    test::WriteBytes(site_ / path, Sj(utf8));
  }
  std::string Master() const { return test::ReadBytes(host_ / "QuirvoMas.csv"); }

  std::filesystem::path host_, site_;
  std::unique_ptr<fixture::FixtureServerProcess> server_;
  test::FakeRunForm form_;
  TPageFetcher fetcher_{form_};
};

TEST_F(RunOverHttp, WritesTheBooksTheLogAndTheSavedIndex) {
  form_.Ticks[32] = true;  // 小説, code 90
  form_.Ticks[36] = true;  // 児童よみもの, code 98: its list page is missing
  Page("0007/japa/j_90.htm", "<p>【新刊】</p>\n<a href=\"" + server_->Url("/d/1.htm") +
                                 "\">霧の港</a><br>\n長編<br>\n霧島玲子;港湾社/発売 ;1600円;913;x;4-7721-0451-8\n");
  Page("d/1.htm",
       "<table></table><table></table><table></table>\n<font class=ym>港湾ミステリー</font>\n"
       "<font class=tl><b>霧の港</b></font>\n<td>小説</td><td>霧島玲子(キリシマ・レイコ)</td><td>港湾社</td>\n"
       "<td>本体1600円 20cm 286p (港湾ノベルス)</td><td>分類：913.6</td><td>4-7721-0451-8 注</td>\n"
       "</table><p>霧に閉ざされた港町の物語。</p></table>\n");
  ExecuteRun(form_);

  EXPECT_EQ(Master(), Sj("\"4772104518\",\"霧の港　長編\",\"港湾ミステリー\",\"霧島玲子\",\"キリシマ　レイコ\","
                         "\"霧の港　港湾ノベルス\",\"港湾社\",1600,0,小説,913,") +
                          FormatYyyymmdd(Today() - 6) + Sj(",286,20,\"霧に閉ざされた港町の物語。\",\"") +
                          server_->Url("/d/1.htm") + "\"\r\n");
  EXPECT_THAT(form_.Log, Contains(server_->Url("/0007/japa/j_98.htm") + Sj("を失敗")));
  EXPECT_THAT(form_.Memo, ElementsAre(Sj("霧の港　長編"), Sj("Sorvik失敗")));
  EXPECT_EQ(test::ReadBytes(host_ / "data/old/sorvik.html"), test::ReadBytes(site_ / "trc-japa/shinkan.htm"));
  EXPECT_THAT(form_.Status.back(), HasSubstr("ichiran.html: 404 Not Found"));
  EXPECT_EQ(form_.Waits, 1);
}

}  // namespace
}  // namespace sorvik
