// A resumed run's wall time against the books still to fetch: an earlier run of the issue is cut
// short after some books, then a run with real fetches and waits finishes it. The books already
// written must cost neither a fetch nor a wait.
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "books/quiet_run_form.h"
#include "fixture_server_process.h"
#include "harvest/page_fetcher.h"
#include "harvest/run_driver.h"
#include "support/cp932.h"
#include "support/wait.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBooks = 30;

void Write(const std::filesystem::path& p, const std::string& bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// The site: an index, one list page with 30 books under category 32 (code 90), their detail pages.
void BuildSite(const std::filesystem::path& root, const std::string& origin) {
  using sorvik::Utf8ToCp932;
  Write(root / "trc-japa/shinkan.htm", Utf8ToCp932("<html><body><b>1234号 12月19日発行</b></body></html>\n"));
  std::string list = "<html><body><p>【新刊】</p>\n";
  for (int i = 0; i < kBooks; ++i) {
    const std::string n = std::to_string(i);
    list += "<a href=\"" + origin + "/detail/" + n + ".htm\">書名" + n + "</a><br>\nシリーズ" + n +
            "<br>\n著者;出版社/発売 ;1500円;913;x;4-1234-5678-9\n";
    Write(root / "detail" / (n + ".htm"),
          Utf8ToCp932("<html><body><table></table><table></table><table></table>\n<font class=\"tl\"><b>書名" + n +
                      "</b></font>\n<td>本体1500円 20cm 238p</td><td>4-1234-5678-9</td></table><p>説明</p></table>\n"));
  }
  Write(root / "1234/japa/j_90.htm", Utf8ToCp932(list + "</body></html>\n"));
}

// A run ended where a kill would end it.
struct Killed {};

class BenchForm : public sorvik::TQuietRunForm {
 public:
  sorvik::TPageFetcher fetcher{*this};
  std::string dataDir, exeDir;
  bool realWaits = true;
  int killAtWait = 0;   // the earlier run is killed in this wait (0: never)
  int killAtTitle = 0;  // or right after this book was appended
  int waits = 0, titles = 0;

  int DownloadFile(const std::string& url, const std::string& fileName) override {
    return fetcher.DownloadFile(url, fileName);
  }
  void ProcessMessages() override { QCoreApplication::processEvents(); }
  void Wait(double seconds) override {
    if (++waits == killAtWait) throw Killed{};
    if (realWaits) sorvik::WaitSeconds(seconds);
  }
  void MemoAdd(const std::string&) override {
    if (killAtTitle > 0 && ++titles >= killAtTitle) throw Killed{};
  }
  bool CategoryChecked(int index) const override { return index == 32; }
  std::string DataDir() const override { return dataDir; }
  std::string ExecutableDir() const override { return exeDir; }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  char tmpl[] = "/tmp/sorvik-resume-bench-XXXXXX";
  const std::filesystem::path work = mkdtemp(tmpl);
  setenv("TMPDIR", work.c_str(), 1);
  const auto site = work / "site";
  std::filesystem::create_directories(site);
  sorvik::fixture::FixtureServerProcess server(site);
  BuildSite(site, server.Origin());

  std::printf("resumed run of an issue of %d books (one-second waits)\n", kBooks);
  std::printf("  %10s %8s %10s %12s\n", "books left", "waits", "wall s", "wall-waits s");
  bool ok = true;
  int host = 0;
  for (int left : {0, 1, 10, 30}) {
    const auto dir = work / ("host" + std::to_string(host++));
    std::filesystem::create_directories(dir / "plugin");
    std::filesystem::create_directories(dir / "data");
    Write(dir / "trc.ini", "[Site]\r\nRoot=" + server.Origin() + "\r\n");
    if (chdir((dir / "plugin").c_str()) != 0) return 1;
    const auto prepare = [&](BenchForm& f) {
      f.dataDir = (dir / "data").string();
      f.exeDir = (dir / "plugin").string() + "/";
    };

    // The earlier run, without waiting: killed right after its last append, or in the wait of
    // the first book it leaves.
    BenchForm earlier;
    prepare(earlier);
    earlier.realWaits = false;
    if (left == 0) {
      earlier.killAtTitle = kBooks;
    } else {
      earlier.killAtWait = kBooks - left + 1;
    }
    sorvik::ExecuteRun(earlier);

    BenchForm resumed;
    prepare(resumed);
    const auto start = Clock::now();
    sorvik::ExecuteRun(resumed);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("  %10d %8d %10.3f %12.3f\n", left, resumed.waits, wall, wall - resumed.waits);
    ok = ok && resumed.waits == left;
  }
  std::filesystem::remove_all(work);
  return ok ? 0 : 1;
}
