// A resumed run's wall time against the books still to fetch: an earlier run of the issue is cut
// short after some books, then a run with real fetches and waits finishes it. The books already
// written must cost neither a fetch nor a wait.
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
constexpr int kBooks = 30;

// Each of the 30 detail pages: a short book of its own title.
std::string DetailPage(const std::string& n) {
  return "<html><body><table></table><table></table><table></table>\n<font class=\"tl\"><b>書名" + n +
         "</b></font>\n<td>本体1500円 20cm 238p</td><td>4-1234-5678-9</td></table><p>説明</p></table>\n";
}

// A run ended where a kill would end it.
struct Killed {};

class BenchForm : public sorvik::bench::TRunBenchForm {
 public:
  using TRunBenchForm::TRunBenchForm;
  bool realWaits = true;
  int killAtWait = 0;   // the earlier run is killed in this wait (0: never)
  int killAtTitle = 0;  // or right after this book was appended
  int waits = 0, titles = 0;

  void Wait(double seconds) override {
    if (++waits == killAtWait) throw Killed{};
    if (realWaits) sorvik::WaitSeconds(seconds);
  }
  void MemoAdd(const std::string&) override {
    if (killAtTitle > 0 && ++titles >= killAtTitle) throw Killed{};
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const sorvik::bench::TRunBenchSite bench("sorvik-resume-bench", kBooks, DetailPage);
  const std::filesystem::path& work = bench.Work();

  std::printf("resumed run of an issue of %d books (one-second waits)\n", kBooks);
  std::printf("  %10s %8s %10s %12s\n", "books left", "waits", "wall s", "wall-waits s");
  bool ok = true;
  int host = 0;
  for (int left : {0, 1, 10, 30}) {
    const auto folder = sorvik::bench::EnterHostFolder(work / ("host" + std::to_string(host++)), bench.Origin());
    if (!folder) return 1;

    // The earlier run, without waiting: killed right after its last append, or in the wait of
    // the first book it leaves.
    BenchForm earlier(*folder);
    earlier.realWaits = false;
    if (left == 0) {
      earlier.killAtTitle = kBooks;
    } else {
      earlier.killAtWait = kBooks - left + 1;
    }
    sorvik::ExecuteRun(earlier);

    BenchForm resumed(*folder);
    const auto start = Clock::now();
    sorvik::ExecuteRun(resumed);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("  %10d %8d %10.3f %12.3f\n", left, resumed.waits, wall, wall - resumed.waits);
    ok = ok && resumed.waits == left;
  }
  std::filesystem::remove_all(work);
  return ok ? 0 : 1;
}
