// Whole runs over the libcurl client against a server that answers as a broken or hostile one would, over HTTP and TLS.
#include <gmock/gmock.h>

#include <fstream>
#include <memory>

#include "books/categories.h"
#include "fake_run_form.h"
#include "fixture_server_process.h"
#include "harvest/page_fetcher.h"
#include "harvest/run_driver.h"
#include "support/time/date_time.h"
#include "test_authority.h"
#include "test_env.h"

namespace sorvik {
namespace {

using test::Sj;
using testing::Contains;
using testing::HasSubstr;
using testing::Not;

enum class TProxy { None, AnswersItself, RefusesTunnels };

struct AnswerRow {
  const char* name;
  // Added to the query of the last category's list page: its detail pages come after it on the
  // same kept connection, where an answer it left behind would be taken for theirs.
  const char* fault;
  bool tls;
  // The log's words for the list page that failed (UTF-8); null: nothing may fail, the fault
  // notwithstanding.
  const char* reason;
  TProxy proxy = TProxy::None;
  friend void PrintTo(const AnswerRow& r, std::ostream* os) { *os << r.name; }
};

constexpr char kCutShort[] = "ページが途中で切れました (接続が終わり方を守らずに閉じられました)";
constexpr char kUnreadable[] = "サーバーの応答を読めません";
constexpr char kAsksForAPassword[] = "がパスワードを求めています (応答 407 Proxy Authentication Required)";

const AnswerRow kAnswerRows[] = {
    // What a server leaves after an answer is no answer to the next request.
    {"AnswerWrittenTwice", "twice=1", false, nullptr},
    {"AnswerWrittenTwiceOverTls", "twice=1", true, nullptr},
    {"TailAfterACountedBody", "tail=%3Cp%3Ewarning%3C%2Fp%3E%0A", false, nullptr},
    {"TailAfterACountedBodyOverTls", "tail=HTTP%2F1.1%20404%20Not%20Found%0D%0A%0D%0A", true, nullptr},
    {"JunkOnTheIdleConnection", "junk=1", false, nullptr},
    // A body cut short is no page, whatever cut it.
    {"CloseDelimitedBodyCutByAReset", "close-delimited=1&reset-after=200", false, kCutShort},
    {"TlsBodyCutWithoutCloseNotify", "close-delimited=1&cut-after=200", true, kCutShort},
    // Final answers that are no page fail with their status.
    {"PartialContent", "status=206&reason=Partial%20Content&size=100", false,
     "サーバーの応答が 206 Partial Content でした"},
    {"MultipleChoices", "status=300&reason=Multiple%20Choices&redirect=%2Fother.htm", false,
     "サーバーの応答が 300 Multiple Choices でした"},
    {"MovedWithoutLocation", "status=301", false, "サーバーの応答が 301 Moved Permanently でした"},
    // Framings that are odd but whole are read as what they are.
    {"ZeroPaddedChunkSizes", "chunked=1&chunk-pad=8", false, nullptr},
    // Framings whose end cannot be told for sure are refused at once, not read to a time-out
    // nor taken with their chunk lines inside the page.
    {"Http10WithChunks", "version=1.0&chunked=1", false, kUnreadable},
    {"TransferEncodingIdentityBesideALength", "header=Transfer-Encoding%3A%20identity", false, kUnreadable},
    {"TransferEncodingEmptyBesideALength", "header=Transfer-Encoding%3A", false, kUnreadable},
    // A server's words reach the log without their control bytes, and cut short.
    {"ReasonWithCrAndEsc", "status=503&raw-reason=1&reason=a%0Db%1B%5B2Jc", false,
     "サーバーの応答が 503 a b [2Jc でした"},
    // libcurl refuses a head with a NUL in it.
    {"ReasonWithNul", "status=503&reason=a%00b", false, kUnreadable},
    {"ReasonOf60KB", "status=503&reason-size=61440", false, "サーバーの応答が 503 xxxxxxxxxx"},
    // A proxy that wants a password says so, for plain and for tunnelled requests.
    {"ProxyAsksForAPassword", "", false, kAsksForAPassword, TProxy::AnswersItself},
    {"ProxyAsksForAPasswordForATunnel", "", true, kAsksForAPassword, TProxy::RefusesTunnels},
};

// The process's resident memory in KB, from the kernel's own count.
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

class HostileAnswers : public testing::TestWithParam<AnswerRow> {
 protected:
  static void SetUpTestSuite() { test::TrustTestAuthority(); }

  void SetUp() override {
    const AnswerRow& row = GetParam();
    server_ = std::make_unique<fixture::FixtureServerProcess>(
        site_, std::filesystem::path{},
        fixture::FixtureOptions{.Certificate = row.tls ? "localhost" : "", .KeepAlive = true});
    const TDate today = DecodeDate(Today());
    Page("trc-japa/shinkan.htm",
         "<html><b>7号 " + std::to_string(today.Month) + "月" + std::to_string(today.Day) + "日発行</b></html>\n");
    for (const char* code : {"10", "90"}) {
      std::string list = "<p>【新刊】</p>\n";
      for (int book = 1; book <= 2; ++book) {
        const std::string detail = "/d/" + std::string(code) + "-" + std::to_string(book) + ".htm";
        list += "<a href=\"" + server_->Url(detail) + "\">本" + code + "の" + std::to_string(book) +
                "</a><br>\n二行目<br>\n著者;出版社;900円;913;x;4-1111-2222-3\n";
        Page(detail.substr(1),
             "<td>本体900円</td><hr>" + std::string(code) + "の" + std::to_string(book) + "の説明</td>");
      }
      Page("0007/japa/j_" + std::string(code) + ".htm", list);
    }
  }

  void Page(const std::string& path, const std::string& utf8) {
    std::filesystem::create_directories((site_ / path).parent_path());
    test::WriteBytes(site_ / path, Sj(utf8));
  }

  // One start over a host folder of its own name; `fault` as the row says.
  std::unique_ptr<test::FakeRunForm> Harvest(const std::string& host, bool fault) {
    const std::filesystem::path dir = test::TestDir() / (std::string(GetParam().name) + "-" + host);
    if (!std::filesystem::exists(dir)) {
      test::MakeHostLayout(std::string(GetParam().name) + "-" + host);
      test::WriteBytes(dir / "trc.ini", "[Site]\r\nRoot=" + server_->Origin() + "\r\n");
    }
    auto form = std::make_unique<test::FakeRunForm>();
    form->DataFolder = (dir / "data").string();
    form->ExeDir = (dir / "plugin").string() + "/";
    form->HostSettings["TimeOut_Text"] = "5";
    form->Ticks.fill(false);
    form->Ticks[0] = true;   // code 10
    form->Ticks[32] = true;  // code 90
    auto fetcher = std::make_shared<TPageFetcher>(*form, *form, *form);
    const AnswerRow& row = GetParam();
    if (fault && row.proxy != TProxy::None) {
      proxy_ = std::make_unique<fixture::FixtureServerProcess>(
          site_, std::filesystem::path{},
          fixture::FixtureOptions{
              .Certificate = "", .KeepAlive = false, .TunnelStatus = row.proxy == TProxy::RefusesTunnels ? 407 : 0});
      fetcher->SetProxy("127.0.0.1", std::to_string(proxy_->Port()));
    }
    form->ReasonsFrom = fetcher.get();
    form->Download = [fetcher, fault, row](const std::string& url, const std::string& file) {
      std::string query = fault ? row.fault : "";
      // The proxy answers every request it is sent by its query, as a proxy that wants a password does.
      if (fault && row.proxy == TProxy::AnswersItself)
        query = "status=407&reason=Proxy%20Authentication%20Required";
      else if (url.find("/japa/j_90.htm") == std::string::npos)
        query.clear();
      return fetcher->DownloadFile(query.empty() ? url : url + "?" + query, file);
    };
    ExecuteRun(*form);
    return form;
  }

  std::string Master(const std::string& host) const {
    return test::ReadBytes(test::TestDir() / (std::string(GetParam().name) + "-" + host) / "QuirvoMas.csv");
  }

  const std::filesystem::path site_ = test::MakeDir(std::string(GetParam().name) + "-site");
  std::unique_ptr<fixture::FixtureServerProcess> server_;
  std::unique_ptr<fixture::FixtureServerProcess> proxy_;
};

// Each row: the master file after one run against the hostile answer and one healthy run after
// it is byte for byte that of two healthy runs, and the log names what failed, if anything did.
TEST_P(HostileAnswers, NeverMakeAWrongLineAndSayWhatFailed) {
  const AnswerRow& row = GetParam();
  Harvest("reference", false);
  Harvest("reference", false);
  ASSERT_THAT(Master("reference"), HasSubstr(Sj("90の2の説明")));

  const long residentBefore = ResidentKb();
  const auto bad = Harvest("host", true);
  // A server that sends without end while nothing is asked of it costs no memory.
  EXPECT_LT(ResidentKb() - residentBefore, 64 * 1024);
  if (row.reason) {
    EXPECT_THAT(bad->Log, Contains(HasSubstr(Sj(row.reason))));
  } else {
    EXPECT_THAT(bad->Log, Not(Contains(HasSubstr(Sj("を失敗")))));
    EXPECT_EQ(Master("host"), Master("reference"));
  }
  Harvest("host", false);
  EXPECT_EQ(Master("host"), Master("reference"));
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileAnswers, testing::ValuesIn(kAnswerRows),
                         [](const testing::TestParamInfo<AnswerRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sorvik
