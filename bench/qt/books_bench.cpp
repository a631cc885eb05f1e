// Benchmarks of the book code: one detail page to its master line, one list page scan, and what a wait costs the
// processor.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <QCoreApplication>
#include <filesystem>
#include <fstream>
#include <string>

#include "books/book_master_line.h"
#include "books/book_master_writer.h"
#include "books/detail_page.h"
#include "books/list_line.h"
#include "books/list_page_scanner.h"
#include "books/run_ports/quiet_run_form.h"
#include "books/run_ports/run_state.h"
#include "support/loop/message_loop.h"
#include "support/text/cp932.h"
#include "support/time/date_time.h"

namespace sorvik {
namespace {

// A private folder for the bench's page files, removed at the end.
const std::string& BenchDir() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/sorvik-bench-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    return std::string(tmpl) + "/";
  }();
  return dir;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void Line(std::string& out, const std::string& utf8) {
  out += Utf8ToCp932(utf8);
  out += "\r\n";
}

// Site chrome of the kind that surrounds every page: tables of links the readers walk past.
void Navigation(std::string& u, int links) {
  Line(u, "<TABLE width=\"100%\" border=\"0\" cellspacing=\"0\"><TR>");
  for (int i = 0; i < links; ++i) {
    Line(u, "<TD><a href=\"/trc-japa/shinkan/j_" + std::to_string(i) + ".htm\" class=\"nav\">分類" + std::to_string(i) +
                "</a>&nbsp;|</TD>");
  }
  Line(u, "</TR></TABLE>");
}

// About 10 KB: two navigation tables, the title, author and data areas, a description of a few
// hundred bytes, and a site map after it.
std::string DetailPage() {
  std::string u;
  Line(u, "<HTML><HEAD><META http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">");
  Line(u, "<TITLE>新刊案内　書誌詳細</TITLE></HEAD><BODY bgcolor=\"#FFFFFF\">");
  Navigation(u, 30);
  Navigation(u, 30);
  Line(u, "<TABLE width=\"600\" border=\"0\" cellpadding=\"4\">");
  Line(u,
       "<TR><TD><font class=\"ym\">サンプル叢書</font><font class=\"tl\"><B>本の題名</B> -- "
       "<I>副題です</I></font></TD></TR>");
  Line(u, "</TABLE><TABLE width=\"600\" border=\"0\">");
  Line(u, "<TR><TD>小説</TD></TR><TR><TD>山田太郎(ヤマダ・タロウ)</TD></TR><TR><TD>東京書房</TD></TR>");
  Line(u, "</TABLE><TABLE width=\"600\" border=\"1\" cellpadding=\"4\">");
  Line(u, "<TR><TD>本体1500円 20cm 238p (サンプル文庫)</TD></TR><TR><TD>分類：913.6</TD></TR>");
  Line(u, "<TR><TD>4-1234-5678-9 (注記)</TD></TR>");
  Line(u, "</TABLE><TABLE width=\"600\" border=\"0\"><TR><TD>");
  for (int i = 0; i < 6; ++i) Line(u, "静かな町で起きた、ある出来事の記録。長年の取材をもとに、わかりやすく描く。<BR>");
  Line(u, "</TD></TR></TABLE>");
  while (u.size() < 10 * 1024 - 200) Navigation(u, 10);
  Line(u, "<font class=\"small\">Copyright &copy; TRC Library Service Inc.</font></BODY></HTML>");
  return u;
}

// About 100 KB of entries of the list page's form.
std::string ListPage(int* entries) {
  std::string u;
  Line(u, "<HTML><HEAD><TITLE>小説</TITLE></HEAD><BODY>");
  Navigation(u, 20);
  Line(u, "<H2>【新刊】小説</H2><TABLE width=\"100%\">");
  int n = 0;
  while (u.size() < 100 * 1024 - 200) {
    const std::string isbn = std::to_string(4000000000LL + 7919LL * n);
    Line(u, "<TR><TD><a href=\"http://www.example.jp/trc-japa/d/" + isbn + ".htm\" target=\"_blank\">本の題名その" +
                std::to_string(n) + "</a><BR>");
    Line(u, "サンプル文庫　" + std::to_string(n % 50) + "<BR>");
    Line(u, "山田太郎／著;東京書房/発売 ;1500円;B913;x;4-1234-5678-9 注記</TD></TR>");
    ++n;
  }
  Line(u, "</TABLE></BODY></HTML>");
  *entries = n;
  return u;
}

// The window as the bench needs it: pages served from memory, no wait, nothing shown.
class BenchForm : public TQuietRunForm {
 public:
  std::string page;
  int DownloadFile(const std::string&, const std::string& fileName) override {
    WriteFile(fileName, page);
    return static_cast<int>(page.size());
  }
  std::string ExecutableDir() const override { return BenchDir(); }
};

class KeptLine : public TBookLineSink {
 public:
  void Open() override {}
  void WriteLine(std::string_view line) override { benchmark::DoNotOptimize(line.data()); }
  void Close() override {}
};

const std::string kListLine = Utf8ToCp932("山田太郎;東京書房/発売 ;1500円;B913;x;4-1234-5678-9 注記");

// Load, tokenise and read a saved 10 KB detail page, lay the list line over it, build the line.
void BM_DetailPageToLine(benchmark::State& st) {
  const std::string page = DetailPage();
  const std::string path = BenchDir() + "detail.html";
  WriteFile(path, page);
  BenchForm form;
  TRunState run(form);
  const std::string category = Utf8ToCp932("小説");
  for (auto _ : st) {
    run.Book = TBookData{};
    run.Book.Title = Utf8ToCp932("本の題名");
    ParseDetailPage(run, path);
    OverlayListLine(kListLine, run.Book);
    std::string line = BuildBookMasterLine(run.Book, category, 37000);
    benchmark::DoNotOptimize(line.data());
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * page.size()));
  st.counters["page_bytes"] = static_cast<double>(page.size());
}
BENCHMARK(BM_DetailPageToLine)->Unit(benchmark::kMicrosecond);

// The whole writer for one book but the network and the wait: the fetch stores the page, the
// page is read, and the line is appended to a real master file (open, lock, cut check, close).
void BM_WriteBookRecord(benchmark::State& st) {
  BenchForm form;
  form.page = DetailPage();
  TRunState run(form);
  run.Book.DetailUrl = "http://www.example.jp/trc-japa/d/4123456789.htm";
  const std::string category = Utf8ToCp932("小説");
  const std::string detailPath = BenchDir() + "GetTRCData.html";
  const std::string masterPath = BenchDir() + "QuirvoMas.csv";
  std::int64_t n = 0;
  for (auto _ : st) {
    if (++n % 4096 == 0) {
      st.PauseTiming();
      std::filesystem::remove(masterPath);
      st.ResumeTiming();
    }
    run.Book.Title = Utf8ToCp932("本の題名");
    TBookMasterSink master(masterPath);
    WriteBookRecord(kListLine, category, run, master, detailPath);
  }
  st.counters["books_per_s"] = benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WriteBookRecord)->Unit(benchmark::kMicrosecond);

// Scan a 100 KB list page; the writer only counts what it is handed.
void BM_ScanListPage(benchmark::State& st) {
  int entries = 0;
  const std::string page = ListPage(&entries);
  const std::string path = BenchDir() + "ichiran.html";
  WriteFile(path, page);
  BenchForm form;
  TRunState run(form);
  std::int64_t handed = 0;
  for (auto _ : st) {
    ScanListFile(path, "", run, [&](const std::string& line, const std::string&, TRunState&) {
      benchmark::DoNotOptimize(line.data());
      ++handed;
    });
  }
  if (handed != st.iterations() * entries) st.SkipWithError("not every entry was handed on");
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * page.size()));
  st.counters["entries"] = entries;
  st.counters["s_per_entry"] = benchmark::Counter(static_cast<double>(st.iterations() * entries),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScanListPage)->Unit(benchmark::kMicrosecond);

// What the one-second wait costs the processor: the CPU column against the wall-clock one. A
// wait that spun would show as much processor time as wall time.
void BM_WaitSecondsProcessorTime(benchmark::State& st) {
  for (auto _ : st) WaitSeconds(0.1);
}
BENCHMARK(BM_WaitSecondsProcessorTime)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
}  // namespace sorvik

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(sorvik::BenchDir(), ec);
  return 0;
}
