// DownloadFile against the fixture server on every platform: the failure table, the time-out, progress, proxy, stop and
// abort.
#include "harvest/page_fetcher.h"

#include <chrono>
#include <climits>
#include <filesystem>
#include <system_error>

#include "page_fetcher_fixture.h"
#include "support/loop/message_loop.h"
#include "support/text/cp932.h"
#include "test_authority.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;
using fixture::FixtureServerProcess;
using testing::AllOf;
using testing::ElementsAre;
using testing::EndsWith;
using testing::Eq;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::MatchesRegex;
using testing::Not;
using testing::StartsWith;

// A failure we handle ourselves, without its own wording: code 404 and some phrase, not the abort's.
testing::Matcher<std::string> TransportFailure() {
  return AllOf(MatchesRegex("ichiran\\.html: 404 .+"), Not(HasSubstr("aborted")));
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

constexpr char kTooLarge[] = "ichiran.html: 404 Page larger than 8388608 bytes";

// --- The failure table, row by row -----------------------------------------------------------

struct FetchRow {
  const char* name;
  // {origin}: the server's "http://127.0.0.1:port", {hostport}: "127.0.0.1:port",
  // {unused}: a port nothing listens on, {site}: the served folder.
  std::string address;
  const char* timeOut;  // "TimeOut_Text"; null: the key is missing
  testing::Matcher<std::string> status;
  int result;
  // The reason the log is given (UTF-8), and whether it is the site's own "no such page".
  const char* reason = "";
  bool noSuchPage = false;
  // Whether the next try may bring the page, and the wait the site asked for (-1: none).
  bool mayPass = false;
  int retryAfter = -1;
  friend void PrintTo(const FetchRow& r, std::ostream* os) { *os << r.name; }
};

constexpr char kSchemeRefused[] = "http: と https: 以外のアドレスは取得しません";
constexpr char kTimedOutAfterOne[] = "1 秒間応答がないため打ち切りました";
constexpr char kTooLargeReason[] = "ページが大きすぎるため打ち切りました";

// A reason phrase of 60 KB as the log shows it (UTF-8).
const std::string kLongReason = "サーバーの応答が 503 " + std::string(200, 'x') + "... でした";

class FetchTable : public PageFetcherTest, public testing::WithParamInterface<FetchRow> {};

const FetchRow kFetchRows[] = {
    {"WholeBody", "{origin}/any?size=5120", "2", Eq("Received 5120 bytes"), 5120},
    {"EmptyBody", "{origin}/page.html?empty=1", "2", Eq("Received 0 bytes"), 0, "ページが空でした"},
    // The server's error page is a body like any other, and still no file remains.
    {"StatusWithReason", "{origin}/page.html?status=404&reason=Not%20Found", "2", Eq("ichiran.html: 404 Not Found"), 0,
     "サーバーの応答が 404 Not Found でした", true},
    {"MissingPage", "{origin}/missing.html", "2", Eq("ichiran.html: 404 Not Found"), 0,
     "サーバーの応答が 404 Not Found でした", true},
    {"Gone", "{origin}/page.html?status=410&reason=Gone", "2", Eq("ichiran.html: 410 Gone"), 0,
     "サーバーの応答が 410 Gone でした", true},
    {"ServerError", "{origin}/page.html?status=503&reason=Service%20Unavailable", "2",
     Eq("ichiran.html: 503 Service Unavailable"), 0, "サーバーの応答が 503 Service Unavailable でした", false, true},
    {"TooManyRequestsWithItsWait", "{origin}/x?status=429&reason=Slow%20Down&header=Retry-After:%2030", "2",
     Eq("ichiran.html: 429 Slow Down"), 0, "サーバーの応答が 429 Slow Down でした", false, true, 30},
    {"RetryAfterADate",
     "{origin}/x?status=503&reason=Busy&header=Retry-After:%20Fri,%2031%20Dec%202027%2023:59:59%20GMT", "2",
     Eq("ichiran.html: 503 Busy"), 0, "サーバーの応答が 503 Busy でした", false, true},
    {"RetryAfterOnALastingStatus", "{origin}/x?status=404&reason=Not%20Found&header=Retry-After:%205", "2",
     Eq("ichiran.html: 404 Not Found"), 0, "サーバーの応答が 404 Not Found でした", true, false},
    {"ReasonBytesAsReceived", "{origin}/?status=403&reason=%83%41%83%4E%83%5A%83%58%8B%D6%8E%7E", "2",
     Eq("ichiran.html: 403 " + test::Sj("アクセス禁止")), 0, "サーバーの応答が 403 アクセス禁止 でした"},
    {"StatusBelow400IsAPage", "{origin}/x?status=203&reason=Copy&size=77", "2", Eq("Received 77 bytes"), 77},
    // Final answers that are no page fail with their status, as a 4xx does.
    {"PartialContent", "{origin}/x?status=206&reason=Partial%20Content&size=77", "2",
     Eq("ichiran.html: 206 Partial Content"), 0, "サーバーの応答が 206 Partial Content でした"},
    {"MultipleChoices", "{origin}/x?status=300&reason=Multiple%20Choices&redirect=%2Fy%3Fsize%3D10", "2",
     Eq("ichiran.html: 300 Multiple Choices"), 0, "サーバーの応答が 300 Multiple Choices でした"},
    {"MovedWithoutLocation", "{origin}/x?status=301&reason=Moved", "2", Eq("ichiran.html: 301 Moved"), 0,
     "サーバーの応答が 301 Moved でした"},
    // A server's words reach the status bar and the log without control bytes, and cut short.
    {"ReasonWithControlBytes", "{origin}/x?status=503&raw-reason=1&reason=a%0Db%1B%5B2Jc%7F", "2",
     Eq("ichiran.html: 503 a b [2Jc "), 0, "サーバーの応答が 503 a b [2Jc  でした", false, true},
    {"ReasonOf60KB", "{origin}/x?status=503&reason-size=61440", "2",
     Eq("ichiran.html: 503 " + std::string(200, 'x') + "..."), 0, kLongReason.c_str(), false, true},
    {"RedirectFollowed", "{origin}/old.html?redirect=%2Fx%3Fsize%3D300", "2", Eq("Received 300 bytes"), 300},
    {"RedirectToFileRefused", "{origin}/old.html?redirect=file://{site}/page.html", "2", TransportFailure(), 0,
     kSchemeRefused},
    {"BodyCutShort", "{origin}/x?size=100000&cut-after=5000", "2", TransportFailure(), 0, kCutShortReason, false, true},
    {"ConnectionRefused", "http://127.0.0.1:{unused}/page.html", "2", TransportFailure(), 0,
     "接続を拒否されました (サーバーが止まっているか、アドレスのポートが違います)", false, true},
    {"HostNotResolved", "http://nonexistent.invalid/page.html", "2", TransportFailure(), 0,
     "ホスト名が見つかりません (サイトのアドレスとネットワークの接続を確かめてください)"},
    // The time-out measures silence of the body: neither the wait for the headers nor the
    // headers themselves count as data. The status bar shows the abort; the log is told why.
    {"SilenceBeforeHeaders", "{origin}/x?size=100&silence-before-headers=1500", "1", Eq(kAborted), 0, kTimedOutAfterOne,
     false, true},
    {"SilenceAfterHeaders", "{origin}/x?size=100&silence-after-headers=1500", "1", Eq(kAborted), 0, kTimedOutAfterOne,
     false, true},
    {"HeadersDoNotRestartTheTimeOut", "{origin}/x?size=100&silence-before-headers=700&silence-after-headers=700", "1",
     Eq(kAborted), 0, kTimedOutAfterOne, false, true},
    {"TrickleUnderTheTimeOut", "{origin}/x?size=4000&chunk-every=600&chunk-size=1000", "1", Eq("Received 4000 bytes"),
     4000},
    {"ChunkedTrickleUnderTheTimeOut", "{origin}/x?size=4000&chunk-every=600&chunk-size=1000&chunked=1", "1",
     Eq("Received 4000 bytes"), 4000},
    {"ZeroMeansNoTimeOut", "{origin}/x?size=100&silence-after-headers=1500", "0", Eq("Received 100 bytes"), 100},
    // A compressed body, although none was asked for, that would expand to 64 MB: it fails at
    // once, even with no time-out to end it.
    {"CompressedBody", "{origin}/x?gzip-bomb=67108864", "0",
     Eq("ichiran.html: 404 Unsupported content encoding \"gzip\""), 0, "圧縮されたページは受け取りません"},
    // Larger than any real page: the fetch fails once the body passes the bound, endless or not,
    // and leaves no file behind.
    {"BodyAtTheSizeBound", "{origin}/x?size=8388608", "2", Eq("Received 8388608 bytes"), 8388608},
    {"BodyPastTheSizeBound", "{origin}/x?size=8388609", "2", Eq(kTooLarge), 0, kTooLargeReason},
    {"EndlessBody", "{origin}/x?endless=1", "2", Eq(kTooLarge), 0, kTooLargeReason},
    {"EndlessChunkedBody", "{origin}/x?endless=1&chunked=1", "2", Eq(kTooLarge), 0, kTooLargeReason},
    {"EndlessErrorPage", "{origin}/x?endless=1&status=500", "0", Eq(kTooLarge), 0, kTooLargeReason},
    // Only the web is fetched, whatever letter case the scheme is written in.
    {"UpperCaseHttp", "HTTP://{hostport}/x?size=10", "2", Eq("Received 10 bytes"), 10},
    {"FileScheme", "file://{site}/page.html", "2", Eq("ichiran.html: 404 Unsupported scheme \"file\""), 0,
     kSchemeRefused},
    {"FileSchemeUpperCase", "FILE://{site}/page.html", "2", Eq("ichiran.html: 404 Unsupported scheme \"file\""), 0,
     kSchemeRefused},
    {"FtpScheme", "ftp://{hostport}/page.html", "2", Eq("ichiran.html: 404 Unsupported scheme \"ftp\""), 0,
     kSchemeRefused},
    {"DataScheme", "data:text/html,hello", "2", Eq("ichiran.html: 404 Unsupported scheme \"data\""), 0, kSchemeRefused},
    {"NoScheme", "page.html", "2", Eq("ichiran.html: 404 Unsupported scheme \"\""), 0, kSchemeRefused},
};

TEST_P(FetchTable, StatusResultAndFile) {
  const FetchRow& row = GetParam();
  std::string url = Replace(row.address, "{origin}", server_.Origin());
  url = Replace(url, "{hostport}", "127.0.0.1:" + std::to_string(server_.Port()));
  url = Replace(url, "{unused}", std::to_string(fixture::UnusedPort()));
  url = Replace(url, "{site}", site_.string());
  if (row.timeOut) form_.hostSettings["TimeOut_Text"] = row.timeOut;
  // An older file of the same name must be replaced by the body, or be gone after a failure.
  test::WriteBytes(Target(), std::string(200000, 'o'));

  const int result = Fetch(url);

  EXPECT_EQ(result, row.result);
  ASSERT_THAT(form_.status, Not(IsEmpty()));
  EXPECT_THAT(form_.status.back(), row.status);
  if (row.result > 0) {
    ASSERT_TRUE(fs::exists(Target()));
    EXPECT_EQ(fs::file_size(Target()), static_cast<std::uintmax_t>(row.result));
  } else {
    EXPECT_FALSE(fs::exists(Target()));
  }
  EXPECT_EQ(fetcher_.FCurrentFile, "ichiran.html");
  EXPECT_FALSE(fetcher_.Timer1->IsActive());
  EXPECT_EQ(fetcher_.LastFetchFailure().Reason, test::Sj(row.reason));
  EXPECT_EQ(fetcher_.LastFetchFailure().NoSuchPage, row.noSuchPage);
  EXPECT_EQ(fetcher_.LastFetchFailure().MayPass, row.mayPass);
  EXPECT_EQ(fetcher_.LastFetchFailure().RetryAfterSeconds, row.retryAfter);
}

INSTANTIATE_TEST_SUITE_P(Rows, FetchTable, testing::ValuesIn(kFetchRows),
                         [](const testing::TestParamInfo<FetchRow>& info) { return std::string(info.param.name); });

// --- The body, the request and the progress ----------------------------------------------------

TEST_F(PageFetcherTest, StoresTheBodyByteForByte) {
  const std::string page = PageBytes();
  EXPECT_EQ(Fetch(server_.Url("/page.html")), static_cast<int>(page.size()));
  EXPECT_EQ(test::ReadBytes(Target()), page);
  EXPECT_EQ(form_.status.back(), "Received " + std::to_string(page.size()) + " bytes");
}

// Another local program plants a link at the page file's name, to a file of the user's: the page
// goes into a file of its own, and the link's target keeps every byte.
TEST_F(PageFetcherTest, LinkPlantedAtThePageFileLeavesItsTargetAlone) {
  int planted = 0;
  for (const test::TLinkKind kind : {test::TLinkKind::Symbolic, test::TLinkKind::Hard}) {
    const fs::path victim = out_ / "QuirvoMas.csv";
    test::WriteBytes(victim, "\"precious\",1\r\n");
    fs::remove(Target());
    if (!test::MakeLink(kind, victim, Target())) continue;
    ++planted;
    EXPECT_EQ(Fetch(server_.Url("/page.html")), static_cast<int>(PageBytes().size()));
    EXPECT_EQ(test::ReadBytes(victim), "\"precious\",1\r\n");
    EXPECT_EQ(test::ReadBytes(Target()), PageBytes());
  }
  EXPECT_GT(planted, 0) << "no kind of link could be made here";
}

TEST_F(PageFetcherTest, SendsTheDesignedRequestHeaders) {
  ASSERT_GT(Fetch(server_.Url("/?echo-headers=1")), 0);
  const std::string head = test::ReadBytes(Target());
  EXPECT_THAT(head, HasSubstr("\r\nUser-Agent: Mozilla/3.0 (compatible)\r\n"));
  EXPECT_THAT(head, HasSubstr("\r\nAccept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"));
  EXPECT_THAT(head, HasSubstr("\r\nAccept-Encoding: identity\r\n")) << "no compression: Qt would ask for gzip";
  std::string lower = head;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_THAT(lower, Not(HasSubstr("\npragma:")));
  EXPECT_THAT(lower, Not(HasSubstr("\ncache-control:")));
}

// A cache or a cookie jar in the client would make the page depend on earlier fetches.
TEST_F(PageFetcherTest, EveryFetchAsksTheServerAnew) {
  // The server says the page keeps for an hour; a cache would keep it.
  const std::string url = server_.Url("/page.html?header=Cache-Control%3A%20max-age%3D3600");
  ASSERT_EQ(Fetch(url), static_cast<int>(PageBytes().size()));
  test::WriteBytes(site_ / "page.html", "changed");

  EXPECT_EQ(Fetch(url), 7);
  EXPECT_EQ(test::ReadBytes(Target()), "changed");
}

TEST_F(PageFetcherTest, NoCookieIsKeptOrSent) {
  ASSERT_EQ(Fetch(server_.Url("/x?size=10&header=Set-Cookie%3A%20session%3Dabc%3B%20Path%3D%2F")), 10);

  ASSERT_GT(Fetch(server_.Url("/?echo-headers=1")), 0);
  std::string lower = test::ReadBytes(Target());
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_THAT(lower, Not(HasSubstr("\ncookie:")));
  EXPECT_THAT(lower, Not(HasSubstr("session=abc")));
}

TEST_F(PageFetcherTest, ProgressCountsTheBodyOfTheCurrentResponse) {
  form_.hostSettings["TimeOut_Text"] = "5";
  ASSERT_EQ(Fetch(server_.Url("/x?size=5000"), "earlier.html"), 5000);
  form_.status.clear();

  EXPECT_EQ(Fetch(server_.Url("/x?size=3000&chunk-every=300&chunk-size=1000")), 3000);

  EXPECT_THAT(form_.status, ElementsAre("ichiran.html: 1000 Bytes", "ichiran.html: 2000 Bytes",
                                        "ichiran.html: 3000 Bytes", "Received 3000 bytes"));
}

// The Pause button waits in a loop of its own inside the fetch's wait: the transfer goes on there,
// its progress shows, and the fetch ends only after that inner wait has.
TEST_F(PageFetcherTest, TransferGoesOnDuringANestedWait) {
  form_.hostSettings["TimeOut_Text"] = "1";
  std::size_t textsBefore = 0;
  std::size_t textsAfter = 0;
  bool innerWaitOver = false;
  const auto pause = After(150, [&] {
    textsBefore = form_.status.size();
    WaitSeconds(1.5);
    textsAfter = form_.status.size();
    innerWaitOver = true;
  });

  EXPECT_EQ(Fetch(server_.Url("/x?size=10000&chunk-every=100&chunk-size=1000")), 10000);

  EXPECT_TRUE(innerWaitOver);
  EXPECT_GE(textsAfter, textsBefore + 5);
  EXPECT_EQ(form_.status.back(), "Received 10000 bytes");
}

// The fixture's hold and answer log, which the end-to-end cases meet a run inside a detail fetch
// and in the wait after one with: the client has the first half when the server says it holds
// the answer, the whole once released, and the answer is logged once it has been sent whole.
TEST_F(PageFetcherTest, AHeldAnswerComesWholeOnceReleased) {
  form_.hostSettings["TimeOut_Text"] = "0";
  std::int64_t receivedWhenHeld = -1;
  std::vector<std::string> answeredWhenHeld{"not held"};
  const std::unique_ptr<TTimer> poll = NewTimer();
  poll->SetInterval(10);
  poll->OnTimer = [&] {
    if (!server_.WaitUntilHeld("page", std::chrono::milliseconds(0))) return;
    poll->Stop();
    receivedWhenHeld = fetcher_.HttpCli1->RcvdCount();
    answeredWhenHeld = server_.AnsweredRequests();
    server_.Release("page");
  };
  poll->Start();

  EXPECT_EQ(Fetch(server_.Url("/x?size=100000&hold=page")), 100000);

  EXPECT_GE(receivedWhenHeld, 0) << "never held";
  EXPECT_LE(receivedWhenHeld, 50000);
  EXPECT_THAT(answeredWhenHeld, IsEmpty());
  EXPECT_TRUE(server_.WaitUntilAnswered("/x", std::chrono::seconds(10)));
  // Released, the name holds nothing any more.
  EXPECT_EQ(Fetch(server_.Url("/y?size=10&hold=page&hold-after=5")), 10);
  EXPECT_TRUE(server_.WaitUntilAnswered("/y", std::chrono::seconds(10)));
  EXPECT_THAT(server_.AnsweredRequests(), ElementsAre("/x", "/y"));
}

// --- How long a page may keep arriving ------------------------------------------------------

// Each piece comes well within the time-out, so only the page's time bound can end it.
TEST_F(PageFetcherTest, ATrickleThatNeverEndsFailsAtTheTimeBound) {
  form_.hostSettings["TimeOut_Text"] = "1";
  fetcher_.HttpCli1->SetPageLimits({.MaxTime = std::chrono::seconds(2)});

  EXPECT_EQ(Fetch(server_.Url("/x?endless=1&chunk-every=200&chunk-size=10")), 0);

  EXPECT_THAT(form_.status, testing::Contains("ichiran.html: 50 Bytes"));
  EXPECT_EQ(form_.status.back(), "ichiran.html: 404 Page still arriving after 2 s");
  EXPECT_FALSE(fs::exists(Target()));
  EXPECT_FALSE(fetcher_.Timer1->IsActive());
}

// The bound is each request's own: pages that each take most of it all arrive.
TEST_F(PageFetcherTest, TheTimeBoundCountsFromEachRequest) {
  fetcher_.HttpCli1->SetPageLimits({.MaxTime = std::chrono::milliseconds(2000)});
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Fetch(server_.Url("/x?size=40&chunk-every=300&chunk-size=10")), 40);
}

// --- The time-out setting ----------------------------------------------------------------------

struct TimeOutRow {
  const char* name;
  const char* setting;  // null: the key is missing
  int interval;         // milliseconds; 0: no timer runs during the fetch
  friend void PrintTo(const TimeOutRow& r, std::ostream* os) { *os << r.name; }
};

// A client that answers at once with ten bytes, noting the time-out timer's state meanwhile: how
// the setting arms the timer needs no wait. That the armed timer ends a silent fetch, and is read
// anew at each one, the fetches over the network below and in the failure table show.
class TimerProbeClient : public THttpClient {
 public:
  const TTimer* timer = nullptr;
  bool activeDuringGet = false;
  int intervalDuringGet = -1;

  void Get() override {
    activeDuringGet = timer->IsActive();
    intervalDuringGet = timer->Interval();
    ResetResponse();
    static constexpr char kBody[] = "0123456789";
    if (std::exception_ptr failure = TakeBody(kBody, 10)) std::rethrow_exception(failure);
    statusCode_ = 200;
  }
  void Abort() override {}
};

class TimeOutTable : public testing::TestWithParam<TimeOutRow> {
 protected:
  TimeOutTable() { probe_->timer = fetcher_.Timer1.get(); }

  const std::filesystem::path out_ = test::MakeDir("out");
  FetcherForm form_;
  TimerProbeClient* const probe_ = new TimerProbeClient;
  TPageFetcher fetcher_{form_, form_, form_, std::unique_ptr<THttpClient>(probe_)};
};

TEST_P(TimeOutTable, ArmsTheTimerForTheFetch) {
  const TimeOutRow& row = GetParam();
  if (row.setting) form_.hostSettings["TimeOut_Text"] = row.setting;

  ASSERT_EQ(fetcher_.DownloadFile("http://127.0.0.1/x", (out_ / "ichiran.html").string()), 10);

  EXPECT_EQ(probe_->activeDuringGet, row.interval > 0);
  EXPECT_EQ(probe_->intervalDuringGet, row.interval);
  EXPECT_FALSE(fetcher_.Timer1->IsActive());
}

const TimeOutRow kTimeOutRows[] = {
    {"Missing", nullptr, 60000},
    {"Empty", "", 60000},
    {"NotANumber", "abc", 60000},
    {"FiveSeconds", "5", 5000},
    {"LeadingBlank", " 5", 5000},
    {"TrailingBlank", "5 ", 60000},
    {"Zero", "0", 0},
    {"Negative", "-5", 0},
    {"BeyondTheTimerRange", "3000000", INT_MAX},
};

INSTANTIATE_TEST_SUITE_P(Rows, TimeOutTable, testing::ValuesIn(kTimeOutRows),
                         [](const testing::TestParamInfo<TimeOutRow>& info) { return std::string(info.param.name); });

// A page a redirect brought from another path is told apart from the page asked for (the run
// takes it for no list page); one from the same path is the page itself.
TEST_F(PageFetcherTest, SaysWhereARedirectLed) {
  EXPECT_EQ(Fetch(server_.Url("/list.htm?redirect=%2Flogin.htm%3Fsize%3D30")), 30);
  EXPECT_EQ(fetcher_.LastFetchMovedTo(), server_.Url("/login.htm?size=30"));
  EXPECT_EQ(Fetch(server_.Url("/x?redirect=%2Fx%3Fsize%3D20")), 20);
  EXPECT_EQ(fetcher_.LastFetchMovedTo(), "");
  EXPECT_EQ(Fetch(server_.Url("/x?size=20")), 20);
  EXPECT_EQ(fetcher_.LastFetchMovedTo(), "");
}

// A head without end fails its own fetch, and no other: the next page comes as ever. The Qt
// build's client ends it at the head's size bound (its own test says so); WinINet reads heads
// itself, and there the time-out or, with none set, the page's time bound ends it.
TEST_F(PageFetcherTest, AnEndlessHeadFailsItsFetchAndNoOther) {
  fetcher_.HttpCli1->SetPageLimits({.MaxTime = std::chrono::seconds(2)});
  const std::pair<const char*, const char*> heads[] = {{"block", "1"}, {"line", "0"}, {"status", "1"}};
  for (const auto& [kind, timeOut] : heads) {
    form_.hostSettings["TimeOut_Text"] = timeOut;
    EXPECT_EQ(Fetch(server_.Url(std::string("/x?endless-head=") + kind)), 0) << kind;
    EXPECT_FALSE(fs::exists(Target()));
    EXPECT_THAT(
        fetcher_.LastFetchFailure().Reason,
        testing::AnyOf(test::Sj(*timeOut == '1' ? kTimedOutAfterOne : "ページが届くのが遅すぎるため打ち切りました"),
                       test::Sj(kHeadTooLargeReason)))
        << kind;
    EXPECT_EQ(Fetch(server_.Url("/x?size=10")), 10) << kind;
  }
}

TEST_F(PageFetcherTest, TimeOutIsReadAnewAtEveryFetch) {
  form_.hostSettings["TimeOut_Text"] = "1";
  EXPECT_EQ(Fetch(server_.Url("/x?size=10&silence-after-headers=1500")), 0);
  EXPECT_EQ(form_.status.back(), kAborted);

  form_.hostSettings["TimeOut_Text"] = "3";
  EXPECT_EQ(Fetch(server_.Url("/x?size=10&silence-after-headers=1500")), 10);
}

// --- Proxy -------------------------------------------------------------------------------------

TEST_F(PageFetcherTest, ProxyOnSendsTheRequestThroughTheProxy) {
  FixtureServerProcess& proxy = UseProxy();
  // The host does not exist: only the proxy can have answered.
  EXPECT_EQ(Fetch("http://nonexistent.invalid/page.html?x=1"), static_cast<int>(PageBytes().size()));
  EXPECT_EQ(test::ReadBytes(Target()), PageBytes());
  EXPECT_THAT(WithoutDefaultPort(proxy.ProxyRequests()), ElementsAre("http://nonexistent.invalid/page.html?x=1"));
}

// The fixture server and the demo site live on 127.0.0.1: a proxy that is set carries those too.
TEST_F(PageFetcherTest, ProxyOnCarriesLoopbackAddressesToo) {
  FixtureServerProcess& proxy = UseProxy();
  EXPECT_EQ(Fetch(server_.Url("/page.html")), static_cast<int>(PageBytes().size()));
  EXPECT_THAT(proxy.ProxyRequests(), ElementsAre(server_.Url("/page.html")));
  EXPECT_THAT(server_.ProxyRequests(), IsEmpty());
}

// A proxy that nothing answers at is named, not taken for the site; and it is a site that
// answers no more, for the run.
TEST_F(PageFetcherTest, AProxyThatCannotBeReachedIsNamed) {
  const int port = fixture::UnusedPort();
  fetcher_.SetProxy("127.0.0.1", std::to_string(port));

  EXPECT_EQ(Fetch(server_.Url("/page.html")), 0);

  EXPECT_EQ(Cp932ToUtf8(fetcher_.LastFetchFailure().Reason),
            "プロキシ 127.0.0.1:" + std::to_string(port) +
                " に接続できません (Quirvo.ini のプロキシの設定を確かめてください)");
  EXPECT_TRUE(fetcher_.LastFetchFailure().NoAnswer);
  EXPECT_FALSE(fs::exists(Target()));
}

// A proxy that wants a password (which we never send) says so, with its status.
TEST_F(PageFetcherTest, AProxyThatAsksForAPasswordSaysSo) {
  FixtureServerProcess& proxy = UseProxy();

  EXPECT_EQ(Fetch("http://nonexistent.invalid/page.html?status=407&reason=Proxy%20Authentication%20Required"), 0);

  EXPECT_EQ(Cp932ToUtf8(fetcher_.LastFetchFailure().Reason),
            "プロキシ 127.0.0.1:" + std::to_string(proxy.Port()) +
                " がパスワードを求めています (応答 407 Proxy Authentication Required): Sorvik "
                "はプロキシにパスワードを送りません");
  EXPECT_EQ(form_.status.back(), "ichiran.html: 407 Proxy Authentication Required");
  EXPECT_TRUE(fetcher_.LastFetchFailure().NoAnswer);
}

// --- Stop, abort and what cannot be written ----------------------------------------------------

TEST_F(PageFetcherTest, RefusedAfterStopTouchesNothing) {
  FixtureServerProcess& proxy = UseProxy();
  ASSERT_GT(Fetch("http://nonexistent.invalid/page.html", "earlier.html"), 0);
  const auto statusTexts = form_.status;
  test::WriteBytes(Target(), "kept");
  form_.stop = true;

  EXPECT_EQ(Fetch("http://nonexistent.invalid/page.html"), 0);
  EXPECT_EQ(Fetch("http://nonexistent.invalid/page.html", "absent.html"), 0);

  EXPECT_EQ(test::ReadBytes(Target()), "kept");
  EXPECT_FALSE(fs::exists(Target("absent.html")));
  EXPECT_EQ(form_.status, statusTexts);
  EXPECT_EQ(fetcher_.FCurrentFile, "earlier.html");
  EXPECT_THAT(proxy.ProxyRequests(), testing::SizeIs(1));
}

TEST_F(PageFetcherTest, AbortDuringTheTransferEndsTheFetch) {
  form_.hostSettings["TimeOut_Text"] = "0";
  const auto stop = After(500, [&] { fetcher_.Abort(); });

  EXPECT_EQ(Fetch(server_.Url("/x?size=100000&chunk-every=100&chunk-size=1000")), 0);

  EXPECT_THAT(form_.status, testing::Contains(EndsWith(" Bytes")));
  EXPECT_EQ(form_.status.back(), kAborted);
  EXPECT_FALSE(fs::exists(Target()));
  // The user asked for it: nothing to tell, and no answer of the site's.
  EXPECT_EQ(fetcher_.LastFetchFailure().Reason, "");
  EXPECT_FALSE(fetcher_.LastFetchFailure().NoSuchPage);
}

TEST_F(PageFetcherTest, AbortWithoutATransferDoesNoHarm) {
  fetcher_.Abort();
  EXPECT_EQ(Fetch(server_.Url("/x?size=10")), 10);
  fetcher_.Abort();
  EXPECT_EQ(Fetch(server_.Url("/x?size=20")), 20);
}

TEST_F(PageFetcherTest, TargetThatCannotBeCreatedThrowsAndTouchesNothing) {
  FixtureServerProcess& proxy = UseProxy();
  test::WriteBytes(out_ / "plain", "x");
  for (const fs::path& target : {out_ / "plain" / "ichiran.html", out_}) {
    SCOPED_TRACE(target.string());
    EXPECT_THROW(fetcher_.DownloadFile("http://nonexistent.invalid/page.html", target.string()), std::system_error);
  }
  EXPECT_EQ(test::ReadBytes(out_ / "plain"), "x");
  EXPECT_THAT(form_.status, IsEmpty());
  EXPECT_EQ(fetcher_.FCurrentFile, "");
  EXPECT_FALSE(fetcher_.Timer1->IsActive());
  EXPECT_THAT(proxy.ProxyRequests(), IsEmpty());
}

// --- TLS, direct and through the proxy ---------------------------------------------------------

struct TlsRow {
  const char* name;
  const char* certificate;  // the server's (see make-test-certs)
  bool throughProxy;
  const char* pathAndQuery;  // {plain}: the plain server's origin
  int result;
  testing::Matcher<std::string> reason;  // UTF-8; "" for a page
  friend void PrintTo(const TlsRow& r, std::ostream* os) { *os << r.name; }
};

// WinINet under Wine reports an issuer it does not know as a failed revocation check, and no
// more; the user is told both possibilities, and the same advice.
const testing::Matcher<std::string> kUntrusted = testing::AnyOf(
    "証明書を検証できません (信頼されていない発行元): TLS を検査するプロキシの内側では、"
    "その発行元の証明書をシステムに信頼させてください",
    "証明書を検証できません (発行元を信頼できないか、失効を確認できません): TLS を検査するプロキシの内側では、"
    "その発行元の証明書をシステムに信頼させてください");

const TlsRow kTlsRows[] = {
    {"Trusted", "localhost", false, "/page.html", -1, ""},
    {"TrustedThroughTheProxy", "localhost", true, "/page.html", -1, ""},
    {"UntrustedAuthority", "stranger", false, "/page.html", 0, kUntrusted},
    {"UntrustedAuthorityThroughTheProxy", "stranger", true, "/page.html", 0, kUntrusted},
    {"WrongHostName", "other-name", false, "/page.html", 0,
     "証明書を検証できません (ホスト名が一致しません): サイトのアドレスを確かめてください"},
    {"Expired", "expired", false, "/page.html", 0,
     "証明書を検証できません (有効期間の外): コンピューターの日付と時刻を確かめてください"},
    {"SelfSigned", "self-signed", false, "/page.html", 0,
     "証明書を検証できません (自己署名の証明書): サーバーが正規の証明書を使っていません"},
    {"RedirectDownToHttp", "localhost", false, "/old.html?redirect={plain}/page.html", 0,
     "https: から http: への転送を拒否しました"},
};

class TlsTable : public PageFetcherTest, public testing::WithParamInterface<TlsRow> {
 protected:
  // Before the first connection: a client reads the authorities it trusts once.
  static void SetUpTestSuite() { test::TrustTestAuthority(); }
};

class TlsThroughAProxy : public PageFetcherTest {
 protected:
  static void SetUpTestSuite() { test::TrustTestAuthority(); }
};

TEST_P(TlsTable, PageOrCertificateProblem) {
  const TlsRow& row = GetParam();
  FixtureServerProcess tls(site_, {}, {.Certificate = row.certificate});
  if (row.throughProxy) UseProxy();
  const std::string url = tls.Origin() + Replace(row.pathAndQuery, "{plain}", server_.Origin());

  const int result = Fetch(url);

  const int page = static_cast<int>(PageBytes().size());
  EXPECT_EQ(result, row.result < 0 ? page : row.result);
  EXPECT_THAT(Cp932ToUtf8(fetcher_.LastFetchFailure().Reason), row.reason)
      << "status bar: " << (form_.status.empty() ? "" : form_.status.back());
  EXPECT_FALSE(fetcher_.LastFetchFailure().NoSuchPage);
  if (result > 0) {
    EXPECT_EQ(test::ReadBytes(Target()), PageBytes());
  }
  EXPECT_EQ(fs::exists(Target()), result > 0);
  // The tunnel was asked for and used: the proxy saw no request of its own to answer.
  if (row.throughProxy) {
    EXPECT_THAT(proxy_->ProxyRequests(), ElementsAre("CONNECT localhost:" + std::to_string(tls.Port())));
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, TlsTable, testing::ValuesIn(kTlsRows),
                         [](const testing::TestParamInfo<TlsRow>& info) { return std::string(info.param.name); });

// The proxy refuses the tunnel to an https: page until it is given a password: it says so.
TEST_F(TlsThroughAProxy, AProxyThatAsksForAPasswordForATunnelSaysSo) {
  FixtureServerProcess tls(site_, {}, {.Certificate = "localhost"});
  FixtureServerProcess proxy(site_, {}, {.Certificate = "", .KeepAlive = false, .TunnelStatus = 407});
  fetcher_.SetProxy("127.0.0.1", std::to_string(proxy.Port()));

  EXPECT_EQ(Fetch(tls.Url("/page.html")), 0);

  EXPECT_THAT(Cp932ToUtf8(fetcher_.LastFetchFailure().Reason),
              HasSubstr(":" + std::to_string(proxy.Port()) + " がパスワードを求めています (応答 407 "));
  EXPECT_TRUE(fetcher_.LastFetchFailure().NoAnswer);
  EXPECT_FALSE(fs::exists(Target()));
}

}  // namespace
}  // namespace sorvik
