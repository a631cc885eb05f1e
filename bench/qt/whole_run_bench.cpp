// A whole harvest of 50 books against the fixture server: wall time against the mandated waits
// plus fetch time, and processor time against wall time (a run that waits must not spin).
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "harvest/run_driver.h"
#include "run_bench_site.h"
#include "support/loop/message_loop.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBooks = 50;

// Each of the 50 detail pages: a full book with a description of some length.
std::string DetailPage(const std::string& n) {
  // The book's number goes into the title alone, so the 50 pages differ there and in nothing else.
  // Three tables come before the title.
  std::string detail =
      "<html><body><table><tr><td>a</td></tr></table><table></table><table></table>\n"
      "<font class=\"tl\"><b>書名" +
      n +
      "</b></font>\n<td>小説</td>\n<td>山田太郎(ヤマダ・タロウ)</td>\n"
      "<td>東京書房</td>\n<td>本体1500円 20cm 238p (サンプル文庫)</td>\n<td>分類：913</td>\n"
      "<td>4-1234-5678-9</td></table>\n<p>";
  // 40 copies of a 14-character sentence give 560 characters of description.
  for (int k = 0; k < 40; ++k) detail += "説明の文章がここに続きます。";
  detail += "</p></table></body></html>\n";
  return detail;
}

class BenchForm : public sorvik::bench::TRunBenchForm {
 public:
  using TRunBenchForm::TRunBenchForm;
  Clock::duration fetchTime{};
  int waits = 0;

  // Sums the whole time spent inside the base class's download, so anything done there while
  // waiting for the reply counts as fetch time.
  int DownloadFile(const std::string& url, const std::string& fileName) override {
    auto start = Clock::now();
    int n = TRunBenchForm::DownloadFile(url, fileName);
    fetchTime += Clock::now() - start;
    return n;
  }
  // Counts the call and then really sleeps; main prices each counted wait at one second.
  void Wait(double seconds) override {
    ++waits;
    sorvik::WaitSeconds(seconds);
  }
};

// User plus system time of this process alone, child processes left out: 1 s and 0 s with 300000
// and 200000 microseconds give 1.5.
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Owns the server, so it has to stay alive until the run is over.
  const sorvik::bench::TRunBenchSite bench("sorvik-run-bench", kBooks, DetailPage);
  const std::filesystem::path& work = bench.Work();

  const auto host = sorvik::bench::EnterHostFolder(work / "host", bench.Origin());
  if (!host) return 1;
  BenchForm form(*host);

  const double cpuBefore = CpuSeconds();
  const auto start = Clock::now();
  sorvik::ExecuteRun(form);
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = CpuSeconds() - cpuBefore;
  const double fetch = std::chrono::duration<double>(form.fetchTime).count();
  // With 50 waits and 2.5 s of fetching this is 52.5 s; a wall time of 53 s then prints as +0.95
  // %.
  const double mandated = form.waits * 1.0 + fetch;

  std::printf("whole run of %d books (%d one-second waits)\n", kBooks, form.waits);
  std::printf("  wall time                 %8.3f s\n", wall);
  std::printf("  waits + fetch time        %8.3f s  (%d s + %.3f s)\n", mandated, form.waits, fetch);
  std::printf("  wall over mandated        %+7.2f %%   (target within 3 %%)\n", 100.0 * (wall - mandated) / mandated);
  std::printf("  processor time            %8.3f s  (user + system)\n", cpu);
  std::printf("  processor / wall          %7.2f %%   (target under 3 %%)\n", 100.0 * cpu / wall);
  std::filesystem::remove_all(work);
  // The exit code checks one wait per book; the percentages are only printed.
  return form.waits == kBooks ? 0 : 1;
}
