// DownloadFile with the Qt client: the environment's proxy ignored, and a body that cannot be written.
#include <sys/resource.h>

#include <QNetworkProxyFactory>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "page_fetcher_fixture.h"

namespace sorvik {
namespace {

namespace fs = std::filesystem;
using testing::EndsWith;
using testing::IsEmpty;

TEST_F(PageFetcherTest, ProxyOffGoesDirectEvenWhenTheEnvironmentNamesOne) {
  fixture::FixtureServerProcess& proxy = UseProxy();
  setenv("http_proxy", proxy.Origin().c_str(), 1);
  QNetworkProxyFactory::setUseSystemConfiguration(true);

  fetcher_.SetProxy("", "");
  EXPECT_EQ(Fetch(server_.Url("/page.html")), static_cast<int>(PageBytes().size()));
  EXPECT_EQ(Fetch("http://nonexistent.invalid/page.html", "second.html"), 0);

  EXPECT_THAT(proxy.ProxyRequests(), IsEmpty());
  EXPECT_THAT(server_.ProxyRequests(), IsEmpty());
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

}  // namespace
}  // namespace sorvik
