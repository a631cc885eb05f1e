// The tokenizer run the benchmarks measure: a fresh parser per page, as the page readers use it.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "htmlpars/html_parser.h"

namespace sorvik::bench {

// Tokenises `page` once per iteration and reports bytes/s, and the node list's arena bytes per
// page byte (what a page costs in memory while its reader walks it).
inline void TokenizeLoop(benchmark::State& state, const std::string& page) {
  std::size_t arenaBytes = 0;
  std::size_t nodes = 0;
  for (auto _ : state) {
    THTMLParser parser;
    parser.Lines.SetText(page);
    parser.Parse();
    nodes = parser.Items.size();
    benchmark::DoNotOptimize(nodes);
    arenaBytes = parser.NodeBytes();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["node_bytes_per_page_byte"] = static_cast<double>(arenaBytes) / static_cast<double>(page.size());
}

}  // namespace sorvik::bench
