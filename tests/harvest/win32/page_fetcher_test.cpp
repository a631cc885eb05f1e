// DownloadFile with the WinINet client: the system's proxy ignored, and a WM_QUIT during the wait.
#include <cstdlib>
#include <optional>
#include <string>

#include "page_fetcher_fixture.h"
#include "support/files/file_error.h"
#include "support/platform/win32/message_pump.h"
#include "support/platform/win32/windows_api.h"

namespace sorvik {
namespace {

using testing::IsEmpty;

// The proxy that Internet Options sets for the user, as WinINet's preconfigured sessions read
// it; the values found before are put back afterwards.
class SystemProxy {
 public:
  explicit SystemProxy(const std::string& server) {
    RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_, nullptr);
    enable_ = ReadDword("ProxyEnable");
    server_ = ReadText("ProxyServer");
    const DWORD on = 1;
    RegSetValueExA(key_, "ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on);
    RegSetValueExA(key_, "ProxyServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(server.c_str()),
                   static_cast<DWORD>(server.size() + 1));
  }
  ~SystemProxy() {
    if (enable_)
      RegSetValueExA(key_, "ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*enable_), sizeof *enable_);
    else
      RegDeleteValueA(key_, "ProxyEnable");
    if (server_)
      RegSetValueExA(key_, "ProxyServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(server_->c_str()),
                     static_cast<DWORD>(server_->size() + 1));
    else
      RegDeleteValueA(key_, "ProxyServer");
    RegCloseKey(key_);
  }
  SystemProxy(const SystemProxy&) = delete;
  SystemProxy& operator=(const SystemProxy&) = delete;

 private:
  static constexpr char kKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

  std::optional<DWORD> ReadDword(const char* name) const {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegQueryValueExA(key_, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
      return std::nullopt;
    return value;
  }
  std::optional<std::string> ReadText(const char* name) const {
    char value[1024];
    DWORD size = sizeof value;
    if (RegQueryValueExA(key_, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS)
      return std::nullopt;
    return std::string(value, size > 0 ? size - 1 : 0);
  }

  HKEY key_ = nullptr;
  std::optional<DWORD> enable_;
  std::optional<std::string> server_;
};

TEST_F(PageFetcherTest, ProxyOffGoesDirectEvenWhenTheSystemNamesOne) {
  fixture::FixtureServerProcess& proxy = UseProxy();
  const std::string hostPort = "127.0.0.1:" + std::to_string(proxy.Port());
  SystemProxy systemProxy(hostPort);
  SetEnvironmentVariableA("http_proxy", proxy.Origin().c_str());

  fetcher_.SetProxy("", "");
  EXPECT_EQ(Fetch(server_.Url("/page.html")), static_cast<int>(PageBytes().size()));
  EXPECT_EQ(Fetch("http://nonexistent.invalid/page.html", "second.html"), 0);
  SetEnvironmentVariableA("http_proxy", nullptr);

  EXPECT_THAT(proxy.ProxyRequests(), IsEmpty());
  EXPECT_THAT(server_.ProxyRequests(), IsEmpty());
}

// The page file's failure carries the Windows error itself, so its reason is the system's own
// message for it, not one rebuilt from an errno number.
TEST_F(PageFetcherTest, PageFileThatCannotBeCreatedKeepsItsWindowsError) {
  test::WriteBytes(out_ / "plain", "x");
  const std::string target = (out_ / "plain" / "ichiran.html").string();
  try {
    fetcher_.DownloadFile(server_.Url("/page.html"), target);
    ADD_FAILURE() << "no failure";
  } catch (const EFileError& e) {
    EXPECT_EQ(e.Action(), TFileAction::Create);
    EXPECT_EQ(e.Path(), target);
    EXPECT_EQ(e.SystemCode(), static_cast<std::uint32_t>(ERROR_PATH_NOT_FOUND));
  }
  EXPECT_EQ(test::ReadBytes(out_ / "plain"), "x");
}

// A WM_QUIT from outside is a close request: the window's close aborts the fetch, and the quit is
// posted again for the loop that called the fetch, with its exit code. Nobody to close, the fetch
// goes on to its end and the quit still reaches that loop.
TEST_F(PageFetcherTest, QuitMessageDuringAFetchIsACloseRequestAndStaysForTheOuterLoop) {
  form_.hostSettings["TimeOut_Text"] = "0";
  const std::string slow = server_.Url("/x?size=20000&chunk-every=100&chunk-size=2000");
  for (const bool windowCloses : {true, false}) {
    SCOPED_TRACE(windowCloses ? "the window closes" : "no window");
    int closeRequests = 0;
    SetCloseRequestHandler([&] {
      ++closeRequests;
      if (windowCloses) fetcher_.Abort();
    });
    const auto quit = After(300, [] { PostQuitMessage(7); });

    EXPECT_EQ(Fetch(slow), windowCloses ? 0 : 20000);
    SetCloseRequestHandler(nullptr);

    EXPECT_EQ(closeRequests, 1);
    if (windowCloses) {
      EXPECT_EQ(form_.status.back(), kAborted);
    }
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
  }
}

}  // namespace
}  // namespace sorvik
