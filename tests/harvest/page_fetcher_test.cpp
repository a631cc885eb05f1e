// DownloadFile against the fixture server: the failure table, the time-out, progress, proxy, stop and abort.
#include "harvest/page_fetcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QNetworkProxyFactory>
#include <QTimer>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>
#include <vector>

#include "books/quiet_run_form.h"
#include "fixture_server_process.h"
#include "test_env.h"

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

// What the fetcher needs of its window: the stop flag, the status bar and the host settings.
class FetcherForm : public TQuietRunForm {
 public:
  bool stop = false;
  std::map<std::string, std::string> hostSettings;
  std::vector<std::string> status;  // every status text, in order

  bool StopRequested() const override { return stop; }
  void SetStatusText(const std::string& text) override { status.push_back(text); }
  std::string ReadHostSetting(const std::string& key) override {
    auto it = hostSettings.find(key);
    return it == hostSettings.end() ? std::string() : it->second;
  }
};

constexpr char kAborted[] = "ichiran.html: 404 Connection aborted on request";

// A page of some 300 KB in code page 932, so that it arrives in many pieces.
std::string PageBytes() {
  std::string page = "<html><head><title>" + test::Sj("新刊案内") + "</title></head><body>\n";
  for (int i = 0; i < 10000; ++i) page += test::Sj("<p>図書館流通センター ") + std::to_string(i) + "</p>\n";
  return page + "</body></html>\n";
}

// A failure we handle ourselves, without its own wording: code 404 and some phrase, not the abort's.
testing::Matcher<std::string> TransportFailure() {
  return AllOf(MatchesRegex("ichiran\\.html: 404 .+"), Not(HasSubstr("aborted")));
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

class PageFetcherTest : public testing::Test {
 protected:
  PageFetcherTest() { test::WriteBytes(site_ / "page.html", PageBytes()); }

  std::string Target(const std::string& name = "ichiran.html") const { return (out_ / name).string(); }
  int Fetch(const std::string& url, const std::string& name = "ichiran.html") {
    return fetcher_.DownloadFile(url, Target(name));
  }
  // For the cases that must prove that no request went out: every fetch then goes through it.
  FixtureServerProcess& UseProxy() {
    proxy_.emplace(site_);
    fetcher_.SetProxy("127.0.0.1", std::to_string(proxy_->Port()));
    return *proxy_;
  }

  const fs::path site_ = test::MakeDir("site");
  const fs::path out_ = test::MakeDir("out");
  FixtureServerProcess server_{site_};
  std::optional<FixtureServerProcess> proxy_;
  FetcherForm form_;
  TPageFetcher fetcher_{form_};
};

// --- The failure table, row by row -----------------------------------------------------------

struct FetchRow {
  const char* name;
  // {origin}: the server's "http://127.0.0.1:port", {hostport}: "127.0.0.1:port",
  // {unused}: a port nothing listens on, {site}: the served folder.
  std::string address;
  const char* timeOut;  // "TimeOut_Text"; null: the key is missing
  testing::Matcher<std::string> status;
  int result;
  friend void PrintTo(const FetchRow& r, std::ostream* os) { *os << r.name; }
};

class FetchTable : public PageFetcherTest, public testing::WithParamInterface<FetchRow> {};

const FetchRow kFetchRows[] = {
    {"WholeBody", "{origin}/any?size=5120", "2", Eq("Received 5120 bytes"), 5120},
    {"EmptyBody", "{origin}/page.html?empty=1", "2", Eq("Received 0 bytes"), 0},
    // The server's error page is a body like any other, and still no file remains.
    {"StatusWithReason", "{origin}/page.html?status=404&reason=Not%20Found", "2", Eq("ichiran.html: 404 Not Found"), 0},
    {"MissingPage", "{origin}/missing.html", "2", Eq("ichiran.html: 404 Not Found"), 0},
    {"ServerError", "{origin}/page.html?status=503&reason=Service%20Unavailable", "2",
     Eq("ichiran.html: 503 Service Unavailable"), 0},
    {"ReasonBytesAsReceived", "{origin}/?status=403&reason=%83%41%83%4E%83%5A%83%58%8B%D6%8E%7E", "2",
     Eq("ichiran.html: 403 " + test::Sj("アクセス禁止")), 0},
    {"StatusBelow400IsAPage", "{origin}/x?status=203&reason=Copy&size=77", "2", Eq("Received 77 bytes"), 77},
    {"RedirectFollowed", "{origin}/old.html?redirect=%2Fx%3Fsize%3D300", "2", Eq("Received 300 bytes"), 300},
    {"RedirectToFileRefused", "{origin}/old.html?redirect=file://{site}/page.html", "2", TransportFailure(), 0},
    {"BodyCutShort", "{origin}/x?size=100000&cut-after=5000", "2", TransportFailure(), 0},
    {"ConnectionRefused", "http://127.0.0.1:{unused}/page.html", "2", TransportFailure(), 0},
    {"HostNotResolved", "http://nonexistent.invalid/page.html", "2", TransportFailure(), 0},
    // The time-out measures silence of the body: neither the wait for the headers nor the
    // headers themselves count as data.
    {"SilenceBeforeHeaders", "{origin}/x?size=100&silence-before-headers=1500", "1", Eq(kAborted), 0},
    {"SilenceAfterHeaders", "{origin}/x?size=100&silence-after-headers=1500", "1", Eq(kAborted), 0},
    {"HeadersDoNotRestartTheTimeOut", "{origin}/x?size=100&silence-before-headers=700&silence-after-headers=700", "1",
     Eq(kAborted), 0},
    {"TrickleUnderTheTimeOut", "{origin}/x?size=4000&chunk-every=600&chunk-size=1000", "1", Eq("Received 4000 bytes"),
     4000},
    {"ChunkedTrickleUnderTheTimeOut", "{origin}/x?size=4000&chunk-every=600&chunk-size=1000&chunked=1", "1",
     Eq("Received 4000 bytes"), 4000},
    {"ZeroMeansNoTimeOut", "{origin}/x?size=100&silence-after-headers=1500", "0", Eq("Received 100 bytes"), 100},
    // Only the web is fetched, whatever letter case the scheme is written in.
    {"UpperCaseHttp", "HTTP://{hostport}/x?size=10", "2", Eq("Received 10 bytes"), 10},
    {"FileScheme", "file://{site}/page.html", "2", Eq("ichiran.html: 404 Unsupported scheme \"file\""), 0},
    {"FileSchemeUpperCase", "FILE://{site}/page.html", "2", Eq("ichiran.html: 404 Unsupported scheme \"file\""), 0},
    {"FtpScheme", "ftp://{hostport}/page.html", "2", Eq("ichiran.html: 404 Unsupported scheme \"ftp\""), 0},
    {"DataScheme", "data:text/html,hello", "2", Eq("ichiran.html: 404 Unsupported scheme \"data\""), 0},
    {"NoScheme", "page.html", "2", Eq("ichiran.html: 404 Unsupported scheme \"\""), 0},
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

TEST_F(PageFetcherTest, SendsTheDesignedRequestHeaders) {
  ASSERT_GT(Fetch(server_.Url("/?echo-headers=1")), 0);
  const std::string head = test::ReadBytes(Target());
  EXPECT_THAT(head, HasSubstr("\r\nUser-Agent: Mozilla/3.0 (compatible)\r\n"));
  EXPECT_THAT(head, HasSubstr("\r\nAccept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"));
  std::string lower = head;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_THAT(lower, Not(HasSubstr("\npragma:")));
  EXPECT_THAT(lower, Not(HasSubstr("\ncache-control:")));
}

TEST_F(PageFetcherTest, ProgressCountsTheBodyOfTheCurrentResponse) {
  form_.hostSettings["TimeOut_Text"] = "5";
  ASSERT_EQ(Fetch(server_.Url("/x?size=5000"), "earlier.html"), 5000);
  form_.status.clear();

  EXPECT_EQ(Fetch(server_.Url("/x?size=3000&chunk-every=300&chunk-size=1000")), 3000);

  EXPECT_THAT(form_.status, ElementsAre("ichiran.html: 1000 Bytes", "ichiran.html: 2000 Bytes",
                                        "ichiran.html: 3000 Bytes", "Received 3000 bytes"));
}

// --- The time-out setting ----------------------------------------------------------------------

struct TimeOutRow {
  const char* name;
  const char* setting;  // null: the key is missing
  int interval;         // milliseconds; 0: no timer runs during the fetch
  friend void PrintTo(const TimeOutRow& r, std::ostream* os) { *os << r.name; }
};

class TimeOutTable : public PageFetcherTest, public testing::WithParamInterface<TimeOutRow> {};

TEST_P(TimeOutTable, ArmsTheTimerForTheFetch) {
  const TimeOutRow& row = GetParam();
  if (row.setting) form_.hostSettings["TimeOut_Text"] = row.setting;
  bool activeDuringFetch = false;
  int intervalDuringFetch = -1;
  QTimer::singleShot(200, [&] {
    activeDuringFetch = fetcher_.Timer1->IsActive();
    intervalDuringFetch = fetcher_.Timer1->Interval();
  });

  ASSERT_EQ(Fetch(server_.Url("/x?size=10&silence-after-headers=800")), 10);

  EXPECT_EQ(activeDuringFetch, row.interval > 0);
  EXPECT_EQ(intervalDuringFetch, row.interval);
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
  EXPECT_THAT(proxy.ProxyRequests(), ElementsAre("http://nonexistent.invalid/page.html?x=1"));
}

TEST_F(PageFetcherTest, ProxyOffGoesDirectEvenWhenTheEnvironmentNamesOne) {
  FixtureServerProcess& proxy = UseProxy();
  setenv("http_proxy", proxy.Origin().c_str(), 1);
  QNetworkProxyFactory::setUseSystemConfiguration(true);

  fetcher_.SetProxy("", "");
  EXPECT_EQ(Fetch(server_.Url("/page.html")), static_cast<int>(PageBytes().size()));
  EXPECT_EQ(Fetch("http://nonexistent.invalid/page.html", "second.html"), 0);

  EXPECT_THAT(proxy.ProxyRequests(), IsEmpty());
  EXPECT_THAT(server_.ProxyRequests(), IsEmpty());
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
  QTimer::singleShot(500, [&] { fetcher_.Abort(); });

  EXPECT_EQ(Fetch(server_.Url("/x?size=100000&chunk-every=100&chunk-size=1000")), 0);

  EXPECT_THAT(form_.status, testing::Contains(EndsWith(" Bytes")));
  EXPECT_EQ(form_.status.back(), kAborted);
  EXPECT_FALSE(fs::exists(Target()));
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

TEST_F(PageFetcherTest, WriteFailurePassesToTheCallerAndLeavesTheFile) {
  // A link to the full device: every write fails, and the link shows whether the file was deleted.
  const fs::path full = out_ / "full.html";
  fs::create_symlink("/dev/full", full);

  EXPECT_THROW(fetcher_.DownloadFile(server_.Url("/x?size=300000"), full.string()), std::system_error);

  EXPECT_TRUE(fs::is_symlink(full));
  EXPECT_THAT(form_.status, testing::Each(EndsWith(" Bytes")));
  EXPECT_FALSE(fetcher_.Timer1->IsActive());
  // The client holds no stream afterwards: the next fetch stores its page.
  EXPECT_EQ(Fetch(server_.Url("/x?size=10")), 10);
}

}  // namespace
}  // namespace sorvik
