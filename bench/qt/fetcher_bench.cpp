// The page fetcher's cost: processor time per MB received; peak memory and time on pages huge, endless and normal.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "books/run_ports/quiet_run_form.h"
#include "fixture_server_process.h"
#include "harvest/page_fetcher.h"
#include "peak_pages.h"

namespace {

namespace fs = std::filesystem;
using sorvik::TPageFetcher;
using sorvik::fixture::FixtureServerProcess;

constexpr std::int64_t kMB = 1024 * 1024;
constexpr double kPeakLimitMB = 50;

// The fetcher asks its window for the stop flag, the time-out and the status bar, nothing else.
class BenchForm : public sorvik::TQuietRunForm {
 public:
  std::string ReadHostSetting(const std::string&) override { return "60"; }
};

// The server generates the bodies (?size=N), so its folder stays empty; pages land beside it.
struct BenchSite {
  fs::path dir = fs::temp_directory_path() / ("sorvik-fetcher-bench-" + std::to_string(getpid()));
  fs::path root = (fs::create_directories(dir / "site"), dir / "site");
  FixtureServerProcess server{root};
  ~BenchSite() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

BenchSite& Site() {
  static BenchSite site;
  return site;
}

// User and system time of every thread of this process (Qt reads the socket on a thread of its own).
double ProcessorSeconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// A field of /proc/self/status in kB ("VmHWM", "VmRSS").
long StatusKB(const char* field) {
  std::ifstream in("/proc/self/status");
  const std::string key = std::string(field) + ":";
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  return -1;
}

void BM_FetchProcessorTimePerMB(benchmark::State& state) {
  const std::int64_t bytes = state.range(0) * kMB;
  BenchForm form;
  TPageFetcher fetcher(form, form, form);
  // The cost of the transport itself, on pages far past the bound of a real page.
  fetcher.HttpCli1->SetPageLimits({.MaxBytes = 2 * bytes});
  const std::string url = Site().server.Url("/page.html?size=" + std::to_string(bytes));
  const std::string target = (Site().dir / "page.html").string();
  double processor = 0;
  for (auto _ : state) {
    const double before = ProcessorSeconds();
    const int stored = fetcher.DownloadFile(url, target);
    processor += ProcessorSeconds() - before;
    if (stored != bytes) state.SkipWithError("the page did not arrive whole");
  }
  fs::remove(target);
  const double mbReceived = static_cast<double>(bytes) / kMB * static_cast<double>(state.iterations());
  state.counters["cpu_ms_per_MB"] = processor * 1000 / mbReceived;
  state.SetBytesProcessed(bytes * state.iterations());
}
BENCHMARK(BM_FetchProcessorTimePerMB)
    ->Arg(200)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// Each fetch below runs in a fresh process of this program, so that its high-water mark of
// resident memory belongs to that fetch alone and not to whatever the benchmarks before it
// allocated. `maxBytes` 0 keeps the fetcher's own bound on the page's size.
int FetchChild(const char* url, const char* target, const char* maxBytes) {
  int argc = 1;
  char name[] = "fetcher_bench";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  BenchForm form;
  TPageFetcher fetcher(form, form, form);
  if (const long long bound = std::atoll(maxBytes); bound > 0) fetcher.HttpCli1->SetPageLimits({.MaxBytes = bound});
  const long baseKB = StatusKB("VmHWM");
  const int stored = fetcher.DownloadFile(url, target);
  std::printf("%d %ld %ld\n", stored, baseKB, StatusKB("VmHWM"));
  std::remove(target);
  return 0;
}

using sorvik::bench::TPeakPage;

void BM_PeakResidentMemory(benchmark::State& state, const TPeakPage& c) {
  const std::string url = Site().server.Url(std::string("/page.html?") + c.query);
  const std::string target = (Site().dir / "big.html").string();
  long peakKB = 0;
  long baseKB = 0;
  for (auto _ : state) {
    const std::string command = "/proc/" + std::to_string(getpid()) + "/exe --fetch-child '" + url + "' '" + target +
                                "' " + std::to_string(c.maxBytes);
    std::unique_ptr<FILE, int (*)(FILE*)> child(popen(command.c_str(), "r"), pclose);
    long long stored = -1;
    if (!child || std::fscanf(child.get(), "%lld %ld %ld", &stored, &baseKB, &peakKB) != 3 || stored != c.stored) {
      state.SkipWithError("the fetch in the child process did not end as expected");
      return;
    }
  }
  // The normal page runs first: the others are measured against it.
  static double normalPeakMB = 0;
  const double peakMB = static_cast<double>(peakKB) / 1024;
  if (c.stored == sorvik::bench::kNormalPageBytes) normalPeakMB = peakMB;
  state.counters["peak_rss_MB"] = peakMB;
  state.counters["over_normal_MB"] = peakMB - normalPeakMB;
  state.counters["rss_before_fetch_MB"] = static_cast<double>(baseKB) / 1024;
  state.counters["limit_MB"] = kPeakLimitMB;
  state.SetLabel(static_cast<double>(peakKB) / 1024 < kPeakLimitMB ? "within the limit" : "OVER THE LIMIT");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--fetch-child") return FetchChild(argv[2], argv[3], argv[4]);
  for (const TPeakPage& c : sorvik::bench::kPeakPages)
    benchmark::RegisterBenchmark((std::string("BM_PeakResidentMemory/") + c.name).c_str(), BM_PeakResidentMemory, c)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
