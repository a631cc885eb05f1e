// DownloadFile with the libcurl client: the environment ignored, a body that cannot be written, the kept
// connection and the head's size bound.
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "page_fetcher_fixture.h"
#include "test_env.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;
using testing::EndsWith;
using testing::IsEmpty;
using testing::Not;

// libcurl's own tools heed these variables; the library heeds them unless told otherwise.
TEST_F(PageFetcherTest, ProxyOffGoesDirectEvenWhenTheEnvironmentNamesOne) {
  fixture::FixtureServerProcess& proxy = UseProxy();
  for (const char* name : {"http_proxy", "HTTPS_PROXY", "ALL_PROXY"}) setenv(name, proxy.Origin().c_str(), 1);

  fetcher_.SetProxy("", "");
  EXPECT_EQ(Fetch(server_.Url("/page.html")), static_cast<int>(PageBytes().size()));
  EXPECT_EQ(Fetch("http://nonexistent.invalid/page.html", "second.html"), 0);

  EXPECT_THAT(proxy.ProxyRequests(), IsEmpty());
  EXPECT_THAT(server_.ProxyRequests(), IsEmpty());
  for (const char* name : {"http_proxy", "HTTPS_PROXY", "ALL_PROXY"}) unsetenv(name);
}

// A proxy set is used for every address, whatever no_proxy names; a .netrc in HOME sends no
// password to anyone.
TEST_F(PageFetcherTest, NoProxyAndNetrcOfTheEnvironmentAreIgnored) {
  fixture::FixtureServerProcess& proxy = UseProxy();
  setenv("no_proxy", "127.0.0.1,localhost", 1);
  test::WriteBytes(fs::path(std::getenv("HOME")) / ".netrc", "machine 127.0.0.1 login user password secret\n");

  EXPECT_GT(Fetch(server_.Url("/?echo-headers=1")), 0);

  EXPECT_THAT(proxy.ProxyRequests(), testing::SizeIs(1));
  EXPECT_THAT(test::ReadBytes(Target()), Not(testing::HasSubstr("Authorization")));
  unsetenv("no_proxy");
}

TEST_F(PageFetcherTest, WriteFailurePassesToTheCallerAndLeavesTheFile) {
  // A file size limit on the process, as a full disk does: the writes past 100 KB fail (EFBIG).
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto previous = signal(SIGXFSZ, SIG_IGN);
  rlimit limit = before;
  limit.rlim_cur = 100000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const fs::path full = out_ / "full.html";
  EXPECT_THROW(fetcher_.DownloadFile(server_.Url("/x?size=300000"), full.string()), std::system_error);
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, previous);

  EXPECT_TRUE(fs::exists(full));
  EXPECT_THAT(form_.status, testing::Each(EndsWith(" Bytes")));
  EXPECT_FALSE(fetcher_.Timer1->IsActive());
  // The client holds no stream afterwards: the next fetch stores its page.
  EXPECT_EQ(Fetch(server_.Url("/x?size=10")), 10);
}

// Without a time-out and with a long time bound, only the head's size bound can end these: each
// fails at once with its own reason, and the next page comes as ever.
TEST_F(PageFetcherTest, AnEndlessHeadFailsAtItsSizeBound) {
  form_.hostSettings["TimeOut_Text"] = "0";
  fetcher_.HttpCli1->SetPageLimits({.MaxTime = std::chrono::seconds(20)});
  for (const char* kind : {"block", "line", "status"}) {
    EXPECT_EQ(Fetch(server_.Url(std::string("/x?endless-head=") + kind)), 0) << kind;
    EXPECT_EQ(form_.status.back(), "ichiran.html: 404 Answer head larger than 65536 bytes") << kind;
    EXPECT_EQ(fetcher_.LastFetchFailure().Reason, test::Sj(kHeadTooLargeReason)) << kind;
    EXPECT_FALSE(fs::exists(Target()));
    EXPECT_EQ(Fetch(server_.Url("/x?size=10")), 10) << kind;
  }
}

class KeptConnection : public PageFetcherTest {
 protected:
  fixture::FixtureServerProcess keeping_{site_, {}, {.Certificate = "", .KeepAlive = true}};
};

// Pages of one site come over one connection; another port is another connection, and the first
// stays kept meanwhile.
TEST_F(KeptConnection, CarriesEveryRequestToTheSamePlace) {
  EXPECT_EQ(Fetch(keeping_.Url("/x?size=10")), 10);
  EXPECT_EQ(Fetch(keeping_.Url("/page.html")), static_cast<int>(PageBytes().size()));
  EXPECT_EQ(Fetch(keeping_.Url("/x?redirect=%2Fy%3Fsize%3D30")), 30);
  EXPECT_EQ(Fetch(keeping_.Url("/x?status=404")), 0);
  EXPECT_EQ(Fetch(keeping_.Url("/x?size=40")), 40);
  EXPECT_EQ(keeping_.Connections(), 1);

  fixture::FixtureServerProcess other{site_, {}, {.Certificate = "", .KeepAlive = true}};
  EXPECT_EQ(Fetch(other.Url("/x?size=10")), 10);
  EXPECT_EQ(Fetch(keeping_.Url("/x?size=10")), 10);
  EXPECT_EQ(other.Connections(), 1);
  EXPECT_EQ(keeping_.Connections(), 1);
}

// The server closes the kept connection just as the next request goes out on it, before any byte
// of the answer: the request is sent once more on a new connection and its page comes.
TEST_F(KeptConnection, ARequestTheServerClosedUnansweredIsSentOnceMore) {
  EXPECT_EQ(Fetch(keeping_.Url("/a?size=10&drop-next=1")), 10);
  EXPECT_EQ(Fetch(keeping_.Url("/b?size=20")), 20);
  EXPECT_EQ(keeping_.Connections(), 2);
  EXPECT_TRUE(keeping_.WaitUntilAnswered("/b", std::chrono::seconds(10)));
  EXPECT_THAT(keeping_.AnsweredRequests(), testing::ElementsAre("/a", "/b"));
}

// Once a byte of the answer came, a cut connection is the answer: the request is not sent again.
TEST_F(KeptConnection, AnAnswerCutShortIsNeverSentAgain) {
  EXPECT_EQ(Fetch(keeping_.Url("/a?size=10")), 10);
  EXPECT_EQ(Fetch(keeping_.Url("/b?size=100000&cut-after=5000")), 0);
  EXPECT_EQ(fetcher_.LastFetchFailure().Reason, test::Sj(kCutShortReason));
  EXPECT_EQ(keeping_.Connections(), 1);
}

}  // namespace
}  // namespace sorvik
