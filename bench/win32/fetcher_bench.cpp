// The WinINet fetcher's cost under Wine: processor time per MB and while waiting, peak memory and time on pages huge,
// endless and normal.
//
// Google Benchmark has no Windows build here, so this program measures the two figures that
// fetcher_bench measures on Linux, and the cost of a silent wait, and prints them one a line. Wine is not Windows: the
// figures are a sanity check of the design (a bounded hand-over, no busy wait), not a claim about Windows.
#include "support/platform/win32/windows_api.h"
// After windows.h, which it needs.
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "books/run_ports/quiet_run_form.h"
#include "fixture_server_process.h"
#include "harvest/page_fetcher.h"
#include "peak_pages.h"

namespace {

namespace fs = std::filesystem;
using sorvik::TPageFetcher;
using sorvik::fixture::FixtureServerProcess;

constexpr long long kMB = 1024 * 1024;
constexpr double kPeakLimitMB = 50;

class BenchForm : public sorvik::TQuietRunForm {
 public:
  std::string ReadHostSetting(const std::string&) override { return "60"; }
};

// User and kernel time of every thread of this process, in seconds.
double ProcessorSeconds() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto seconds = [](const FILETIME& t) {
    return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

double PeakWorkingSetMB() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return static_cast<double>(counters.PeakWorkingSetSize) / kMB;
}

// The fetch of the big page runs in a fresh process of this program, so that its peak belongs to
// the fetch alone. It prints the bytes stored, the peak before and the peak after.
// `maxBytes` 0 keeps the fetcher's own bound on the page's size.
int FetchChild(const char* url, const char* target, const char* maxBytes) {
  BenchForm form;
  TPageFetcher fetcher(form, form, form);
  if (const long long bound = std::atoll(maxBytes); bound > 0) fetcher.HttpCli1->SetPageLimits({.MaxBytes = bound});
  const double before = PeakWorkingSetMB();
  const int stored = fetcher.DownloadFile(url, target);
  std::printf("%d %.1f %.1f\n", stored, before, PeakWorkingSetMB());
  std::remove(target);
  return 0;
}

bool RunChild(const std::string& url, const std::string& target, long long maxBytes, int& stored, double& before,
              double& peak) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  const std::string command =
      "\"" + std::string(self) + "\" --fetch-child \"" + url + "\" \"" + target + "\" " + std::to_string(maxBytes);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd, writeEnd;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return false;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = writeEnd;
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi{};
  std::string line = command;
  const bool started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  CloseHandle(writeEnd);
  std::string out;
  char buf[256];
  DWORD got = 0;
  while (started && ReadFile(readEnd, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
  CloseHandle(readEnd);
  if (!started) return false;
  WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return std::sscanf(out.c_str(), "%d %lf %lf", &stored, &before, &peak) == 3;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--fetch-child") return FetchChild(argv[2], argv[3], argv[4]);

  const fs::path dir = fs::temp_directory_path() / ("sorvik-fetcher-bench-" + std::to_string(GetCurrentProcessId()));
  fs::create_directories(dir / "site");
  int failures = 0;
  {
    FixtureServerProcess server(dir / "site");

    // Processor time per MB: three fetches of a 200 MB page.
    const long long bytes = 200 * kMB;
    const std::string url = server.Url("/page.html?size=" + std::to_string(bytes));
    const std::string target = (dir / "page.html").string();
    BenchForm form;
    TPageFetcher fetcher(form, form, form);
    // The cost of the transport itself, on pages far past the bound of a real page.
    fetcher.HttpCli1->SetPageLimits({.MaxBytes = 2 * bytes});
    double processor = 0;
    const ULONGLONG start = GetTickCount64();
    for (int i = 0; i < 3; ++i) {
      const double before = ProcessorSeconds();
      const int stored = fetcher.DownloadFile(url, target);
      processor += ProcessorSeconds() - before;
      if (stored != bytes) ++failures;
    }
    const double seconds = static_cast<double>(GetTickCount64() - start) / 1000;
    std::remove(target.c_str());
    std::printf("BM_FetchProcessorTimePerMB/200  cpu_ms_per_MB=%.3f  MB_per_s=%.0f  %s\n",
                processor * 1000 / (3.0 * 200), 3.0 * 200 / seconds, failures ? "FAILED" : "");

    // The wait itself: a server silent for two seconds after its headers. A wait that spun
    // would cost two seconds of processor time here.
    {
      const double before = ProcessorSeconds();
      const int stored = fetcher.DownloadFile(server.Url("/x?size=10&silence-after-headers=2000"), target);
      const double spent = ProcessorSeconds() - before;
      std::remove(target.c_str());
      if (stored != 10) ++failures;
      std::printf("BM_WaitingOutA2sSilence  cpu_ms=%.1f  %s\n", spent * 1000, stored != 10 ? "FAILED" : "");
    }

    // Peak memory and time of each page the fetcher must survive, each in a process of its own.
    double normalPeak = 0;
    for (const sorvik::bench::TPeakPage& c : sorvik::bench::kPeakPages) {
      int stored = -1;
      double before = 0, peak = 0;
      const ULONGLONG began = GetTickCount64();
      const bool ran = RunChild(server.Url(std::string("/page.html?") + c.query), (dir / "big.html").string(),
                                c.maxBytes, stored, before, peak);
      const double ms = static_cast<double>(GetTickCount64() - began);
      if (!ran || stored != static_cast<int>(c.stored)) {
        std::printf("BM_PeakWorkingSet/%s  the fetch in the child process did not end as expected\n", c.name);
        ++failures;
        continue;
      }
      if (c.stored == sorvik::bench::kNormalPageBytes) normalPeak = peak;
      std::printf("BM_PeakWorkingSet/%-20s  time_ms=%.0f  peak_MB=%.1f  over_normal_MB=%.1f  limit_MB=%.0f  %s\n",
                  c.name, ms, peak, peak - normalPeak, kPeakLimitMB,
                  peak < kPeakLimitMB ? "within the limit" : "OVER THE LIMIT");
    }
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return failures ? 1 : 0;
}
