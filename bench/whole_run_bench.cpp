// A whole harvest of 50 books against the fixture server: wall time against the mandated waits
// plus fetch time, and processor time against wall time (a run that waits must not spin).
#include <sys/resource.h>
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
// Sets both the size of the site and the number of waits that main expects.
constexpr int kBooks = 50;

// Binary mode keeps the code page 932 bytes and the ini's CR LF as given. The stream is a
// temporary, so the file is closed when the statement ends and can be served at once.
void Write(const std::filesystem::path& p, const std::string& bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// The site: an index, one list page with 50 books under category 32 (code 90), 50 detail pages.
std::string BuildSite(const std::filesystem::path& root, const std::string& origin) {
  using sorvik::Utf8ToCp932;
  // The issue number in this page matches the "1234" folder that the list page is written to
  // below.
  Write(root / "trc-japa/shinkan.htm", Utf8ToCp932("<html><body><b>1234号 12月19日発行</b></body></html>\n"));
  std::string list = "<html><body><p>【新刊】</p>\n";
  for (int i = 0; i < kBooks; ++i) {
    const std::string n = std::to_string(i);
    // The link is absolute and uses the same number as the detail file written further down, so
    // each entry leads to its own page.
    list += "<a href=\"" + origin + "/detail/" + n + ".htm\">書名" + n + "</a><br>\nシリーズ" + n +
            "<br>\n著者;出版社/発売 ;1500円;913;x;4-1234-5678-9\n";
    std::string detail =
        "<html><body><table><tr><td>a</td></tr></table><table></table><table></table>\n"
        "<font class=\"tl\"><b>書名" +
        n +
        "</b></font>\n<td>小説</td>\n<td>山田太郎(ヤマダ・タロウ)</td>\n"
        "<td>東京書房</td>\n<td>本体1500円 20cm 238p (サンプル文庫)</td>\n<td>分類：913</td>\n"
        "<td>4-1234-5678-9</td></table>\n<p>";
    // 40 copies of 14 double-byte characters add 1120 bytes once converted.
    for (int k = 0; k < 40; ++k) detail += "説明の文章がここに続きます。";
    detail += "</p></table></body></html>\n";
    Write(root / "detail" / (n + ".htm"), Utf8ToCp932(detail));
  }
  list += "</body></html>\n";
  // Written after the loop, when the list holds all the entries.
  Write(root / "1234/japa/j_90.htm", Utf8ToCp932(list));
  return origin;
}

class BenchForm : public sorvik::TQuietRunForm {
 public:
  // Receives the form while the form is still being constructed; the members declared below it do
  // not exist yet at that point.
  sorvik::TPageFetcher fetcher{*this};
  std::string dataDir, exeDir;
  Clock::duration fetchTime{};
  int waits = 0;

  // Times the fetcher's whole call, failed downloads included, and passes its result on unchanged.
  int DownloadFile(const std::string& url, const std::string& fileName) override {
    auto start = Clock::now();
    int n = fetcher.DownloadFile(url, fileName);
    fetchTime += Clock::now() - start;
    return n;
  }
  // Needs the QCoreApplication that main creates before the form.
  void ProcessMessages() override { QCoreApplication::processEvents(); }
  void Wait(double seconds) override {
    ++waits;
    sorvik::WaitSeconds(seconds);
  }
  bool CategoryChecked(int index) const override { return index == 32; }
  std::string ReadHostSetting(const std::string&) override { return ""; }
  std::string DataDir() const override { return dataDir; }
  std::string ExecutableDir() const override { return exeDir; }
};

// getrusage gives seconds and microseconds apart, for user and system time; the sum covers all
// threads of this process but not its children.
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
  // literal.
  char tmpl[] = "/tmp/sorvik-run-bench-XXXXXX";
  const std::filesystem::path work = mkdtemp(tmpl);
  // Set before the server and the run start, so temporary files that follow TMPDIR land in the
  // work folder and go with it at the end.
  setenv("TMPDIR", work.c_str(), 1);
  const auto site = work / "site";
  std::filesystem::create_directories(site);
  // Starts on a still empty folder, because the list page's links need the origin that the server
  // reports.
  sorvik::fixture::FixtureServerProcess server(site);
  BuildSite(site, server.Origin());

  const auto host = work / "host";
  std::filesystem::create_directories(host / "plugin");
  std::filesystem::create_directories(host / "data");
  Write(host / "trc.ini", "[Site]\r\nRoot=" + server.Origin() + "\r\n");
  // The run starts in the plug-in's folder, with trc.ini one level up. The paths built from work
  // are absolute, so the change does not affect them.
  if (chdir((host / "plugin").c_str()) != 0) return 1;

  BenchForm form;
  form.dataDir = (host / "data").string();
  form.exeDir = (host / "plugin").string() + "/";

  // The two processor readings enclose the wall-clock ones, so the few instructions between them
  // count as processor time.
  const double cpuBefore = CpuSeconds();
  const auto start = Clock::now();
  sorvik::ExecuteRun(form);
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = CpuSeconds() - cpuBefore;
  const double fetch = std::chrono::duration<double>(form.fetchTime).count();
  // Takes each wait as exactly one second, so any oversleeping shows up as wall time over the
  // mandated time.
  const double mandated = form.waits * 1.0 + fetch;

  std::printf("whole run of %d books (%d one-second waits)\n", kBooks, form.waits);
  std::printf("  wall time                 %8.3f s\n", wall);
  std::printf("  waits + fetch time        %8.3f s  (%d s + %.3f s)\n", mandated, form.waits, fetch);
  std::printf("  wall over mandated        %+7.2f %%   (target within 3 %%)\n", 100.0 * (wall - mandated) / mandated);
  std::printf("  processor time            %8.3f s  (user + system)\n", cpu);
  std::printf("  processor / wall          %7.2f %%   (target under 3 %%)\n", 100.0 * cpu / wall);
  std::filesystem::remove_all(work);
  // Fails when a book was skipped or waited for twice, as far as the total shows it; missing the 3
  // % targets does not change the exit code.
  return form.waits == kBooks ? 0 : 1;
}
