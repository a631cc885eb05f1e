// The private folders of a test process on Windows: TMP and TEMP, which GetTempPath reads.
#include "test_process.h"

#include <stdexcept>
#include <string>

#include "support/platform/win32/windows_api.h"

namespace sorvik::test {

void SetUpTestProcess() {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  // The process id makes the name unique among running processes; the counter steps past a
  // folder an earlier process of the same id left behind.
  for (int n = 0;; ++n) {
    const std::filesystem::path candidate =
        base / ("sorvik-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(n));
    if (std::filesystem::create_directory(candidate)) {
      Root() = candidate;
      break;
    }
    if (n > 1000) throw std::runtime_error("cannot make a private test folder below " + base.string());
  }
  const std::filesystem::path r = Root();
  for (const char* d : {"tmp", "work"}) std::filesystem::create_directories(r / d);
  const std::wstring tmp = (r / "tmp").wstring();
  SetEnvironmentVariableW(L"TMP", tmp.c_str());
  SetEnvironmentVariableW(L"TEMP", tmp.c_str());
}

}  // namespace sorvik::test
