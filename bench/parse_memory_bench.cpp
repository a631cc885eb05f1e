// What reading a dense page costs: the heap's peak while one page is loaded and tokenised, per page byte.
//
// Every operator new of this program goes through a counter of the heap's live bytes, so the
// peak is exact and needs no process of its own: it is the most the page's lines and nodes held
// at once, above what was live before the parser was made. Time is Google Benchmark's, with the
// counter's small cost on every allocation included.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "htmlpars/html_parser.h"
#include "sample_pages.h"

namespace {

std::atomic<std::size_t> gLive{0};
std::atomic<std::size_t> gPeak{0};

// The block's size sits in front of it, so delete can count it off without sized delete.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t n) {
  void* p = std::malloc(n + kHeader);
  if (!p) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = n;
  std::size_t live = gLive.fetch_add(n) + n;
  std::size_t peak = gPeak.load();
  while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
  }
  return static_cast<char*>(p) + kHeader;
}

void Release(void* p) {
  if (!p) return;
  char* block = static_cast<char*>(p) - kHeader;
  gLive.fetch_sub(*reinterpret_cast<std::size_t*>(block));
  std::free(block);
}

}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

namespace sorvik::bench {
namespace {

constexpr std::size_t kPageBytes = 8 * 1024 * 1024;

// `unit` repeated up to the page size, whole units only.
std::string Fill(std::string_view unit) {
  std::string s;
  s.reserve(kPageBytes);
  while (s.size() + unit.size() <= kPageBytes) s.append(unit);
  return s;
}

struct Dense {
  const char* name;
  std::string page;
};

std::vector<Dense> Pages() {
  std::string manyAttributes = "<a";
  for (int i = 0; i < 50; ++i) manyAttributes += " x";
  manyAttributes += ">";
  return {
      // Tiny tags with attributes, the commonest shape of a page packed with markup.
      {"TagsWithAttributes", Fill("<td a=1 b=2>")},
      // A short text run between every pair of tags.
      {"ShortTexts", Fill("<b>x</b>")},
      // Text runs made of references, each between two tags.
      {"Entities", Fill("<i>&amp;x&lt;</i>")},
      // A list entry squeezed onto as few bytes as its fields allow, one entry a line.
      {"DenseEntries", Fill("<tr><td class=c><a href=\"d.htm\">t&amp;u</a><br>v;w</td></tr>\n")},
      // The most nodes a page can have: a bare tag every three bytes.
      {"BareTags", Fill("<b>")},
      // The most attributes: one every two bytes.
      {"ManyAttributes", Fill(manyAttributes)},
      // The most lines: nothing but line ends.
      {"EmptyLines", Fill("\n")},
      // A page of the site's own shape, at the same size.
      {"ListPage", ListPage(kPageBytes)},
  };
}

void Measure(benchmark::State& state, const std::string& page) {
  std::size_t peak = 0;
  std::size_t nodes = 0;
  for (auto _ : state) {
    const std::size_t before = gLive.load();
    gPeak.store(before);
    {
      THTMLParser parser;
      parser.Lines.SetText(page);
      parser.Parse();
      nodes = parser.Items.size();
      benchmark::DoNotOptimize(nodes);
    }
    peak = gPeak.load() - before;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["peak_MB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
  state.counters["peak_per_page_byte"] = static_cast<double>(peak) / static_cast<double>(page.size());
}

const bool kRegistered = [] {
  static const std::vector<Dense> pages = Pages();
  for (const Dense& d : pages) {
    benchmark::RegisterBenchmark((std::string("Dense8MiB/") + d.name).c_str(),
                                 [&d](benchmark::State& state) { Measure(state, d.page); })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
  }
  return true;
}();

}  // namespace
}  // namespace sorvik::bench

BENCHMARK_MAIN();
