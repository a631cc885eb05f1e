// The page fetcher's test fixture: a window fake, the served folder, the fixture server, a probe timer.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "books/run_ports/quiet_run_form.h"
#include "fixture_server_process.h"
#include "harvest/page_fetcher.h"
#include "support/loop/message_loop.h"
#include "test_env.h"
#include "timer_after.h"

namespace sorvik {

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

inline constexpr char kAborted[] = "ichiran.html: 404 Connection aborted on request";
// The log's reason for an answer whose head passed its size bound (UTF-8).
inline constexpr char kHeadTooLargeReason[] = "応答のヘッダーが大きすぎるため打ち切りました";
// The log's reason for a body that did not end as its framing says (UTF-8).
inline constexpr char kCutShortReason[] = "ページが途中で切れました (接続が終わり方を守らずに閉じられました)";

// A page of some 300 KB in code page 932, so that it arrives in many pieces.
inline std::string PageBytes() {
  std::string page = "<html><head><title>" + test::Sj("新刊案内") + "</title></head><body>\n";
  for (int i = 0; i < 10000; ++i) page += test::Sj("<p>図書館流通センター ") + std::to_string(i) + "</p>\n";
  return page + "</body></html>\n";
}

// The proxy's log without an explicit default port: WinINet names it ("http://h:80/p"), Qt
// does not, and both are the same request.
inline std::vector<std::string> WithoutDefaultPort(std::vector<std::string> urls) {
  for (std::string& url : urls) {
    const std::size_t host = url.find("://");
    const std::size_t path = host == std::string::npos ? host : url.find('/', host + 3);
    if (path != std::string::npos && path >= 3 && url.compare(path - 3, 3, ":80") == 0) url.erase(path - 3, 3);
  }
  return urls;
}

class PageFetcherTest : public testing::Test {
 protected:
  PageFetcherTest() { test::WriteBytes(site_ / "page.html", PageBytes()); }

  std::string Target(const std::string& name = "ichiran.html") const { return (out_ / name).string(); }
  int Fetch(const std::string& url, const std::string& name = "ichiran.html") {
    return fetcher_.DownloadFile(url, Target(name));
  }
  // For the cases that must prove that no request went out: every fetch then goes through it.
  fixture::FixtureServerProcess& UseProxy() {
    proxy_.emplace(site_);
    fetcher_.SetProxy("127.0.0.1", std::to_string(proxy_->Port()));
    return *proxy_;
  }
  // The fetch's own wait serves it too.
  static std::unique_ptr<TTimer> After(int ms, std::function<void()> action) {
    return test::After(ms, std::move(action));
  }

  const std::filesystem::path site_ = test::MakeDir("site");
  const std::filesystem::path out_ = test::MakeDir("out");
  fixture::FixtureServerProcess server_{site_};
  std::optional<fixture::FixtureServerProcess> proxy_;
  FetcherForm form_;
  TPageFetcher fetcher_{form_, form_, form_};
};

}  // namespace sorvik
