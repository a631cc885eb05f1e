// The tokenizer on hostile pages, each at two sizes ten times apart: equal MB/s shows linear time.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>
#include <vector>

#include "tokenize.h"

namespace sorvik::bench {
namespace {

std::string Repeat(std::string_view unit, std::size_t times, std::string_view before = "",
                   std::string_view after = "") {
  std::string s(before);
  s.reserve(before.size() + unit.size() * times + after.size());
  for (std::size_t i = 0; i < times; ++i) s.append(unit);
  s.append(after);
  return s;
}

constexpr std::size_t kMB = 1024 * 1024;

struct Hostile {
  std::string name;
  std::string page;
};

std::vector<Hostile> Pages() {
  std::vector<Hostile> pages;
  for (std::size_t scale : {std::size_t{1}, std::size_t{10}}) {
    const std::string mb = scale == 1 ? "/1MB" : "/10MB";
    // One text run of references, each replaced by a byte.
    pages.push_back({"AmpEntities" + mb, Repeat("&amp;", scale * kMB / 5)});
    // One line, one text run, no tag and no line end to split it.
    pages.push_back({"TextWithoutTags" + mb, Repeat("ab cd  ef ", scale * kMB / 10)});
    // "&" runs restart the reference again and again, and no ";" or blank ever ends one.
    pages.push_back({"AmpRunsWithoutEnd" + mb, Repeat("&&&&&&&&abcdefgh", scale * kMB / 16)});
    // Unknown names ended by blanks: each is judged, then scanning resumes after its "&".
    pages.push_back({"UnknownNames" + mb, Repeat("&abcdefg ", scale * kMB / 9)});
    // One tag left open with a quote: the whole page is one attribute.
    pages.push_back({"UnclosedQuote" + mb, Repeat("x y ", scale * kMB / 4, "<a href=\"")});
  }
  // Nodes rather than bytes: a hundred thousand and a million tags.
  pages.push_back({"ManyTags/100k", Repeat("<b>", 100000)});
  pages.push_back({"ManyTags/1M", Repeat("<b>", 1000000)});
  // Attributes of one tag: ten thousand and a hundred thousand.
  pages.push_back({"ManyAttributes/10k", Repeat(" x=1", 10000, "<a", ">")});
  pages.push_back({"ManyAttributes/100k", Repeat(" x=1", 100000, "<a", ">")});
  return pages;
}

const bool kRegistered = [] {
  static const std::vector<Hostile> pages = Pages();
  for (const Hostile& h : pages) {
    benchmark::RegisterBenchmark(("Hostile/" + h.name).c_str(), [&h](benchmark::State& state) {
      TokenizeLoop(state, h.page);
    })->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
}  // namespace sorvik::bench

// glibc serves the node list of the large pages (over 32 MB) from fresh mappings that it gives
// back after every parse, so only they would pay the first-touch page faults again on each
// iteration, while the small pages reuse warm heap. Keeping freed memory in the heap for both
// makes the pairs compare the tokenizer's own work.
int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
