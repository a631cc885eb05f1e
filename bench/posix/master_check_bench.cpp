// What the book master file check costs as a run begins: the whole file read for one issue's lines, LF and CR LF files.
//
// The file (SORVIK_BENCH_MASTER_MB, 400 unless set) is made once per line end of lines about as
// long as the writer's, of older issues' dates, with the current issue's 200 lines at the end and
// a few more among the older ones, as a host that sorts its file leaves them. The read is timed
// with the file in the page cache (the first, untimed read puts it there). Reported besides the
// time: the rate, and how far the process's peak memory grew during the reads.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "harvest/record/master_books.h"
#include "support/text/cp932.h"

namespace sorvik {
namespace {

const std::string& BenchDir() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/sorvik-master-bench-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    return std::string(tmpl) + "/";
  }();
  return dir;
}

std::uint64_t FileMegabytes() {
  const char* set = std::getenv("SORVIK_BENCH_MASTER_MB");
  return set ? std::strtoull(set, nullptr, 10) : 400;
}

constexpr const char* kIssueDate = "20261213";

std::string Line(int book, const std::string& date) {
  return Utf8ToCp932(
             "\"4812244072\",\"やさしいC++入門　C++20対応\",\"ヤサシイ シープラスプラス ニュウモン\",\"高村誠\","
             "\"タカムラ　マコト\",\"やさしいC++入門　\",\"技報舎\",2800,0,コンピュータ・電子工学,007.64,") +
         date +
         Utf8ToCp932(
             ",398,24,\"変数と関数から始めて、クラスとテンプレートまでを例題とともに学ぶ。初学者のための入門書。\","
             "\"https://www.trc.co.jp/japa/detail/") +
         std::to_string(book) + ".htm\"";
}

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

const std::string& MasterFile(const std::string& end) {
  static std::string files[2];
  std::string& path = files[end == "\n" ? 0 : 1];
  if (!path.empty()) return path;
  path = BenchDir() + (end == "\n" ? "lf.csv" : "crlf.csv");
  std::ofstream out(path, std::ios::binary);
  // A block of older issues' lines, one week apart, written again and again.
  std::string block;
  for (int i = 0; block.size() < (1u << 20); ++i) {
    block += Line(i, "2025" + std::string(i % 2 ? "06" : "11") + std::to_string(10 + i % 18)) + end;
  }
  const std::uint64_t target = FileMegabytes() << 20;
  std::uint64_t written = 0;
  int sorted = 0;
  while (written < target) {
    out << block;
    written += block.size();
    // Some of the issue's lines among the older ones.
    if (written % (64u << 20) < block.size()) out << Line(100000 + sorted++, kIssueDate) << end;
  }
  for (int i = 0; i < 200; ++i) out << Line(i, kIssueDate) << end;
  return path;
}

void ReadWhole(benchmark::State& state, const std::string& end) {
  const std::string& path = MasterFile(end);
  const std::uint64_t size = std::filesystem::file_size(path);
  TMasterBooks::FromFile(path, kIssueDate);  // into the page cache
  const long peakBefore = PeakKilobytes();
  int found = 0;
  for (auto _ : state) {
    TMasterBooks books = TMasterBooks::FromFile(path, kIssueDate);
    found = books.Count();
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(size) * state.iterations());
  state.counters["file_MB"] = static_cast<double>(size) / (1 << 20);
  state.counters["lines_found"] = found;
  state.counters["peak_growth_MB"] = static_cast<double>(PeakKilobytes() - peakBefore) / 1024;
  state.counters["peak_MB"] = static_cast<double>(PeakKilobytes()) / 1024;
}

void BM_MasterCheckLf(benchmark::State& state) { ReadWhole(state, "\n"); }
void BM_MasterCheckCrLf(benchmark::State& state) { ReadWhole(state, "\r\n"); }
BENCHMARK(BM_MasterCheckLf)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MasterCheckCrLf)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace sorvik

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(sorvik::BenchDir());
  return 0;
}
