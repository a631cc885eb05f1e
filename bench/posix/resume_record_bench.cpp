// What keeping the record costs per book: one append alone, and the same append with the
// record's steps around it (the master file synced where it must be, an entry appended to the
// record and data-synced).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "books/book_master_file.h"
#include "books/categories.h"
#include "books/run_ports/quiet_run_form.h"
#include "harvest/record/issue_progress.h"
#include "support/text/cp932.h"

namespace sorvik {
namespace {

// A private folder on the disk the data folder would be on, removed at the end.
const std::string& BenchDir() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/sorvik-record-bench-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    std::filesystem::create_directories(std::string(tmpl) + "/data/old");
    return std::string(tmpl) + "/";
  }();
  return dir;
}

// A book line of the usual length (about 450 bytes).
std::string SampleLine() {
  return Utf8ToCp932(
      "\"4812244072\",\"やさしいC++入門　C++20対応\",\"ヤサシイ シープラスプラス ニュウモン\",\"高村誠\","
      "\"タカムラ　マコト\",\"やさしいC++入門　\",\"技報舎\",2800,0,コンピュータ・電子工学,007.64,20261213,398,24,"
      "\"変数と関数から始めて、クラスとテンプレートまでを例題とともに学ぶ。初学者のための入門書として、"
      "演習問題と解答を各章の末尾に置いた。\",\"https://www.trc.co.jp/0007/japa/detail/4812244072.htm\"");
}

// Processor time of this process so far, in user and system mode, in microseconds.
struct TCpu {
  double user, system;
};
TCpu CpuNow() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return {u.ru_utime.tv_sec * 1e6 + u.ru_utime.tv_usec, u.ru_stime.tv_sec * 1e6 + u.ru_stime.tv_usec};
}

// Every category ticked, so the record carries all 40 of them: its largest form.
class AllTicked : public TQuietRunForm {
 public:
  bool CategoryChecked(int) const override { return true; }
};

void BM_AppendAlone(benchmark::State& state) {
  const std::string master = BenchDir() + "alone.csv";
  const std::string line = SampleLine();
  for (auto _ : state) {
    TBookMasterFile file(master);
    file.Open();
    file.WriteLine(line);
    file.Close();
  }
  std::filesystem::remove(master);
}
BENCHMARK(BM_AppendAlone)->Unit(benchmark::kMicrosecond);

void BM_AppendWithRecord(benchmark::State& state) {
  const std::string master = BenchDir() + "kept.csv";
  const std::string record = BenchDir() + "data/old/sorvik.resume";
  const std::string line = SampleLine();
  AllTicked form;
  TIssueProgress progress(form, record, BenchDir() + "data/old/sorvik.issue", master);
  progress.Begin(7, "20261213", true, false);
  progress.BeginCategory(0);
  // One book as the run writes it: found due, named in the record, then appended.
  int book = 0;
  auto writeBook = [&] {
    progress.EntryDue(CategoryNames[0].str(), "https://www.trc.co.jp/d/" + std::to_string(++book), true);
    progress.Lines().Append(line);
  };
  const TCpu before = CpuNow();
  for (auto _ : state) writeBook();
  const TCpu after = CpuNow();
  // Most of the processor time is the system's, syncing; the user part is building the record.
  state.counters["user_us"] = benchmark::Counter(after.user - before.user, benchmark::Counter::kAvgIterations);
  state.counters["system_us"] = benchmark::Counter(after.system - before.system, benchmark::Counter::kAvgIterations);
  // Each book appends one entry to the record: what one more book adds to it.
  const std::uintmax_t recordBefore = std::filesystem::file_size(record);
  writeBook();
  state.counters["record_bytes_per_book"] =
      static_cast<double>(std::filesystem::file_size(record)) - static_cast<double>(recordBefore);
  state.counters["line_bytes"] = static_cast<double>(line.size() + 2);
  std::filesystem::remove(master);
}
BENCHMARK(BM_AppendWithRecord)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sorvik

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(sorvik::BenchDir());
  return 0;
}
