// A whole run through the real page fetcher against the fixture server.
#include <gmock/gmock.h>

#include <chrono>
#include <map>
#include <memory>
#include <set>

#include "books/categories.h"
#include "fake_run_form.h"
#include "fixture_server_process.h"
#include "harvest/page_fetcher.h"
#include "harvest/run_driver.h"
#include "support/time/date_time.h"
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
    form_.ReasonsFrom = &fetcher_;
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
  // The file's lines, each of which must end in CR LF.
  static std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", from)) {
      lines.push_back(bytes.substr(from, at - from));
      from = at + 2;
    }
    EXPECT_EQ(from, bytes.size()) << "a last line without CR LF";
    return lines;
  }

  std::filesystem::path host_, site_;
  std::unique_ptr<fixture::FixtureServerProcess> server_;
  test::FakeRunForm form_;
  TPageFetcher fetcher_{form_, form_, form_};
};

TEST_F(RunOverHttp, WritesTheBooksAndTheLog) {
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
  // The 404 says the list page is not up yet: the log, the memo and the status bar say so, and the
  // category stays due, so the issue is not done and its index not saved.
  EXPECT_THAT(form_.Log, Contains(server_->Url("/0007/japa/j_98.htm") +
                                  Sj(" はまだ公開されていません (サーバーの応答が 404 Not Found でした): "
                                     "失敗ではなく、次の実行でまた確かめます")));
  const std::string shown = Sj("児童よみもの: まだ公開されていません (次の実行でまた確かめます)");
  EXPECT_THAT(form_.Memo, ElementsAre(Sj("霧の港　長編"), shown));
  EXPECT_EQ(form_.Status.back(), shown);
  EXPECT_FALSE(std::filesystem::exists(host_ / "data/old/sorvik.html"));
  EXPECT_EQ(form_.Waits, 1);
}

// The first ticked category's list page and one in the middle answer with a server error: the
// next run harvests just those two, after the books the first run wrote, and each book lands once.
TEST_F(RunOverHttp, ListPagesTheServerRefusedAreHarvestedByTheNextRun) {
  const std::map<int, std::string> books{{0, "哲学の本"}, {5, "歴史の本"}, {19, "計算機の本"}, {32, "小説の本"}};
  for (const auto& [category, title] : books) {
    const std::string code(CategoryCodes[category]);
    Page("0007/japa/j_" + code + ".htm", "<p>【新刊】</p>\n<a href=\"" + server_->Url("/d/" + code + ".htm") + "\">" +
                                             title + "</a><br>\n二行目<br>\n著者;出版社;900円;913;x;4-1111-2222-3\n");
    Page("d/" + code + ".htm", "<td>本体900円</td><hr>" + title + "の説明</td>");
  }
  const std::set<std::string> refused{server_->Url("/0007/japa/j_10.htm"), server_->Url("/0007/japa/j_0.htm")};

  // One start of the plug-in; `fault` makes the refused list pages answer 503.
  auto harvest = [&](bool fault) {
    auto form = std::make_unique<test::FakeRunForm>();
    form->DataFolder = form_.DataFolder;
    form->ExeDir = form_.ExeDir;
    form->Ticks.fill(false);
    for (const auto& [category, title] : books) form->Ticks[category] = true;
    auto fetcher = std::make_shared<TPageFetcher>(*form, *form, *form);
    form->ReasonsFrom = fetcher.get();
    form->Download = [fetcher, fault, &refused](const std::string& url, const std::string& file) {
      const bool refuse = fault && refused.count(url) > 0;
      return fetcher->DownloadFile(refuse ? url + "?status=503&reason=Service%20Unavailable" : url, file);
    };
    ExecuteRun(*form);
    return form;
  };

  auto first = harvest(true);
  const std::string refusedWhy = Sj(": サーバーの応答が 503 Service Unavailable でした (次の実行で取り直します)");
  EXPECT_THAT(first->Memo, ElementsAre(Sj("Sorvik失敗: ") + CategoryNames[0].str() + refusedWhy, Sj("歴史の本"),
                                       Sj("Sorvik失敗: ") + CategoryNames[19].str() + refusedWhy, Sj("小説の本")));
  EXPECT_THAT(first->Status, Contains("ichiran.html: 503 Service Unavailable"));
  auto second = harvest(false);
  EXPECT_THAT(second->Memo, ElementsAre(Sj("前回の続きから取得 (取得済み 2分野, 途中の分野で 0件)"), Sj("哲学の本"),
                                        Sj("計算機の本")));
  std::vector<std::string> titles;
  for (const std::string& line : Lines(Master())) {
    const std::size_t from = line.find("\",\"") + 3;  // the second column
    titles.push_back(line.substr(from, line.find('"', from) - from));
  }
  EXPECT_THAT(titles, ElementsAre(Sj("歴史の本"), Sj("小説の本"), Sj("哲学の本"), Sj("計算機の本")));
  EXPECT_THAT(harvest(false)->Log,
              ElementsAre("*** Sorvik DLL ***", server_->Url("/0007/japa/t_a.htm") + Sj("スキップ")));
}

// Two detail pages without end, one a stream and one a trickle: each fails as that page's
// failure, its book is written from its list line, and the run goes on to the next book. The
// trickle may pass: asked for once more, then left due, its book is written at the run's end.
TEST_F(RunOverHttp, DetailPagesWithoutEndFailAndTheRunGoesOn) {
  form_.Ticks[32] = true;  // 小説, code 90
  form_.HostSettings["TimeOut_Text"] = "1";
  // A size bound the stream passes within milliseconds however loaded the machine, far below
  // anything the trickle reaches in its two seconds: each page meets its own bound.
  fetcher_.HttpCli1->SetPageLimits({.MaxBytes = 64 * 1024, .MaxTime = std::chrono::seconds(2)});
  std::string list = "<p>【新刊】</p>\n";
  const char* const details[] = {"/d/1.htm?endless=1", "/d/2.htm?endless=1&chunk-every=200&chunk-size=10", "/d/3.htm"};
  for (int i = 0; i < 3; ++i)
    list += "<a href=\"" + server_->Url(details[i]) + "\">本" + std::to_string(i + 1) +
            "</a><br>\n二行目<br>\n著者;出版社;" + std::to_string(900 + i) + "円;913;x;4-1111-2222-3\n";
  Page("0007/japa/j_90.htm", list);
  Page("d/3.htm", "<td>本体902円</td><hr>三冊目の説明</td>");

  ExecuteRun(form_);

  EXPECT_THAT(form_.Memo, ElementsAre(Sj("本1"), Sj("本3"), Sj("本2")));
  const std::vector<std::string> lines = Lines(Master());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_THAT(lines[1], HasSubstr(Sj("三冊目の説明")));
  EXPECT_THAT(form_.Status, Contains("GetTRCData.html: 404 Page larger than 65536 bytes"));
  EXPECT_THAT(form_.Status, Contains("GetTRCData.html: 404 Page still arriving after 2 s"));
}

// A site that gives no answer, or an endless one: the bad run stops early, says why and changes
// nothing that the good run after it needs; that run ends as one uninterrupted run would.
struct HostileRow {
  const char* name;
  const char* fault;   // added to the query of every page the fault applies to
  bool indexToo;       // the index answers so as well; else only the list pages do
  const char* reason;  // UTF-8, of the last page that went unanswered
  // UTF-8, the same where the client bounds a head's size (the Qt build's); WinINet reads heads
  // itself and ends an endless one by the time-out. Null: `reason` on every platform.
  const char* boundedReason = nullptr;
  int pageBoundMs = 2000;
  friend void PrintTo(const HostileRow& r, std::ostream* os) { *os << r.name; }
};

class HostileSite : public RunOverHttp, public testing::WithParamInterface<HostileRow> {
 protected:
  // One start over the host folder `host`, with five categories ticked; `fault` applies to the
  // pages the row names.
  std::unique_ptr<test::FakeRunForm> Harvest(const std::filesystem::path& host, bool fault) {
    auto form = std::make_unique<test::FakeRunForm>();
    form->DataFolder = (host / "data").string();
    form->ExeDir = (host / "plugin").string() + "/";
    form->HostSettings["TimeOut_Text"] = "1";
    form->Ticks.fill(false);
    for (int c : {0, 1, 2, 3, 32}) form->Ticks[c] = true;
    auto fetcher = std::make_shared<TPageFetcher>(*form, *form, *form);
    fetcher->HttpCli1->SetPageLimits({.MaxTime = std::chrono::milliseconds(GetParam().pageBoundMs)});
    form->ReasonsFrom = fetcher.get();
    const HostileRow row = GetParam();
    form->Download = [fetcher, fault, row](const std::string& url, const std::string& file) {
      const bool index = url.find("/trc-japa/") != std::string::npos;
      const bool list = url.find("/japa/j_") != std::string::npos;
      const bool hit = fault && (list || (index && row.indexToo));
      return fetcher->DownloadFile(hit ? url + "?" + row.fault : url, file);
    };
    ExecuteRun(*form);
    return form;
  }
};

TEST_P(HostileSite, StopsEarlyAndTheNextRunEndsAsOneUninterrupted) {
  Page("0007/japa/j_90.htm", "<p>【新刊】</p>\n<a href=\"" + server_->Url("/d/1.htm") +
                                 "\">霧の港</a><br>\n長編<br>\n霧島玲子;港湾社/発売 ;1600円;913;x;4-7721-0451-8\n");
  Page("d/1.htm", "<td>本体1600円 20cm 286p</td><hr>霧に閉ざされた港町の物語。</td>");
  const std::filesystem::path reference = test::MakeHostLayout("reference");
  test::WriteBytes(reference / "trc.ini", test::ReadBytes(host_ / "trc.ini"));
  Harvest(reference, false);
  ASSERT_NE(test::ReadBytes(reference / "QuirvoMas.csv"), "");

  auto bad = Harvest(host_, true);
  // The index, then at most the pages in a row that nothing answered.
  EXPECT_LE(bad->Fetched.size(), GetParam().indexToo ? 1u : 4u);
  const HostileRow& row = GetParam();
  EXPECT_THAT(bad->Log,
              Contains(testing::AnyOf(testing::HasSubstr(Sj(row.reason)),
                                      testing::HasSubstr(Sj(row.boundedReason ? row.boundedReason : row.reason)))));
  EXPECT_FALSE(std::filesystem::exists(host_ / "QuirvoMas.csv"));
  Harvest(host_, false);
  EXPECT_EQ(Master(), test::ReadBytes(reference / "QuirvoMas.csv"));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HostileSite,
    testing::Values(HostileRow{"SilentServer", "silence-before-headers=4000", true,
                               "1 秒間応答がないため打ち切りました"},
                    HostileRow{"SilentAfterTheIndex", "silence-before-headers=4000", false,
                               "サイトが応答しないため中断します (残りは次の実行で取得します): 1 秒間応答がないため"},
                    HostileRow{"EndlessHeaders", "endless-head=block", true, "1 秒間応答がないため打ち切りました",
                               "応答のヘッダーが大きすぎるため打ち切りました"},
                    HostileRow{"EndlessStatusLine", "endless-head=status", true, "1 秒間応答がないため打ち切りました",
                               "応答のヘッダーが大きすぎるため打ち切りました"},
                    // Each piece well within the time-out, each page past its bound: pages that come
                    // too slowly count as pages nothing answered.
                    HostileRow{"TricklingListPages", "endless=1&chunk-every=100&chunk-size=10", false,
                               "サイトが応答しないため中断します (残りは次の実行で取得します): "
                               "ページが届くのが遅すぎるため打ち切りました",
                               nullptr, 500}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sorvik
