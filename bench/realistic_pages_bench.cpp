// The tokenizer against libxml2's HTML push parser on generated list and detail pages.
//
// Fairness: libxml2 gets an all-empty SAX handler (it builds no tree and calls nothing back),
// the whole page in one htmlParseChunk, and error reports switched off. It runs twice per page:
// with "SHIFT_JIS" given, and with no encoding (it then finds the page's meta charset itself).
// Both convert to UTF-8 internally, which our tokenizer never does; the ratio is taken against
// the faster of the two runs.
#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>

#include "sample_pages.h"
#include "tokenize.h"

namespace sorvik::bench {
namespace {

struct Page {
  const char* name;
  std::string bytes;
};

const Page& ListPageBytes() {
  static const Page page{"List", ListPage()};
  return page;
}
const Page& DetailPageBytes() {
  static const Page page{"Detail", DetailPage()};
  return page;
}

// libxml2's rate per page and variant, bytes per second, from each variant's latest run: Google
// Benchmark calls a benchmark with growing iteration counts and reports the last call, so the
// latest rate is the one it reports.
std::map<std::string, std::map<std::string, double>>& Libxml2Rates() {
  static std::map<std::string, std::map<std::string, double>> rates;
  return rates;
}

double FastestLibxml2(const std::string& page) {
  double best = 0;
  for (const auto& [variant, rate] : Libxml2Rates()[page]) best = std::max(best, rate);
  return best;
}

void Silent(void*, const char*, ...) {}

void ParseWithLibxml2(const std::string& page, const char* encoding) {
  htmlSAXHandler sax{};
  xmlCharEncoding enc = encoding ? xmlParseCharEncoding(encoding) : XML_CHAR_ENCODING_NONE;
  htmlParserCtxtPtr ctxt = htmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr, enc);
  htmlCtxtUseOptions(ctxt, HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
  htmlParseChunk(ctxt, page.data(), static_cast<int>(page.size()), 0);
  htmlParseChunk(ctxt, nullptr, 0, 1);
  benchmark::DoNotOptimize(ctxt->wellFormed);
  htmlFreeParserCtxt(ctxt);
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void Libxml2(benchmark::State& state, const Page& page, const char* encoding) {
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) ParseWithLibxml2(page.bytes, encoding);
  double rate =
      static_cast<double>(state.iterations() * page.bytes.size()) / Seconds(std::chrono::steady_clock::now() - start);
  Libxml2Rates()[page.name][encoding ? encoding : "none"] = rate;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.bytes.size()));
}

void Sorvik(benchmark::State& state, const Page& page) {
  auto start = std::chrono::steady_clock::now();
  TokenizeLoop(state, page.bytes);
  double rate =
      static_cast<double>(state.iterations() * page.bytes.size()) / Seconds(std::chrono::steady_clock::now() - start);
  state.counters["page_bytes"] = static_cast<double>(page.bytes.size());
  state.counters["MB_per_s"] = rate / 1e6;
  if (double lib = FastestLibxml2(page.name); lib > 0) state.counters["x_libxml2"] = rate / lib;
}

const bool kRegistered = [] {
  xmlInitParser();
  xmlSetGenericErrorFunc(nullptr, Silent);
  for (const Page* page : {&ListPageBytes(), &DetailPageBytes()}) {
    const std::string base = std::string("Page/") + page->name;
    // libxml2 first, so our run can report the ratio.
    benchmark::RegisterBenchmark((base + "/libxml2_sjis").c_str(),
                                 [page](benchmark::State& s) { Libxml2(s, *page, "SHIFT_JIS"); });
    benchmark::RegisterBenchmark((base + "/libxml2_noenc").c_str(),
                                 [page](benchmark::State& s) { Libxml2(s, *page, nullptr); });
    benchmark::RegisterBenchmark((base + "/sorvik").c_str(), [page](benchmark::State& s) { Sorvik(s, *page); });
  }
  return true;
}();

}  // namespace
}  // namespace sorvik::bench

BENCHMARK_MAIN();
