// The tokenizer's rate on the realistic pages, without Google Benchmark: the same program on Linux
// and, under Wine, on Windows (where Debian ships no Google Benchmark to link against).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "htmlpars/html_parser.h"
#include "sample_pages.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Page {
  const char* name;
  std::string bytes;
};

std::size_t Tokenize(const std::string& page) {
  sorvik::THTMLParser parser;
  parser.Lines.SetText(page);
  parser.Parse();
  return parser.Items.size();
}

// The best of several rounds of about half a second each: the rate the tokenizer reaches when
// nothing else interferes, as the other benchmarks report it.
double BestRate(const std::string& page, std::size_t& nodes) {
  double best = 0;
  for (int round = 0; round < 5; ++round) {
    std::size_t bytes = 0;
    const auto start = Clock::now();
    auto now = start;
    while (now - start < std::chrono::milliseconds(500)) {
      nodes = Tokenize(page);
      bytes += page.size();
      now = Clock::now();
    }
    best = std::max(best, static_cast<double>(bytes) / std::chrono::duration<double>(now - start).count());
  }
  return best;
}

}  // namespace

int main() {
  const std::vector<Page> pages = {
      {"list_100k", sorvik::bench::ListPage(100 * 1024)},
      {"list_1m", sorvik::bench::ListPage(1024 * 1024)},
      {"detail_10k", sorvik::bench::DetailPage(10 * 1024)},
  };
  std::printf("%-12s %10s %8s %10s\n", "page", "bytes", "nodes", "MB/s");
  for (const Page& p : pages) {
    std::size_t nodes = 0;
    const double rate = BestRate(p.bytes, nodes);
    std::printf("%-12s %10zu %8zu %10.1f\n", p.name, p.bytes.size(), nodes, rate / 1e6);
  }
  return 0;
}
