// Storing and loading the 41 keys of the category ticks in a plug-in ini that holds one long line:
// key by key, as the profile functions do it, against one read and one replacement of the file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/settings/ini_file.h"

namespace sorvik {
namespace {

constexpr std::size_t kLongLine = 5 * 1024 * 1024;

// A plug-in ini with the ticks and, in another section, one line of 5 MB (a pasted list, a
// broken editor save).
const std::string& IniPath() {
  static const std::string path = [] {
    char tmpl[] = "/tmp/sorvik-ticks-bench-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    return std::string(tmpl) + "/trc.ini";
  }();
  return path;
}

void LayIni() {
  std::string text = "[Site]\r\nNote=" + std::string(kLongLine, 'x') + "\r\n[Setting]\r\ncount=40\r\n";
  for (int i = 0; i < 40; ++i) text += "Checked" + std::to_string(i) + "=True\r\n";
  std::ofstream(IniPath(), std::ios::binary | std::ios::trunc)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::vector<TProfileEntry> Ticks(int round) {
  std::vector<TProfileEntry> entries{{"count", "40"}};
  for (int i = 0; i < 40; ++i) entries.push_back({"Checked" + std::to_string(i), (i + round) % 3 ? "True" : "False"});
  return entries;
}

void BM_StoreTicksKeyByKey(benchmark::State& state) {
  LayIni();
  int round = 0;
  for (auto _ : state) {
    for (const TProfileEntry& e : Ticks(round++)) WriteProfileString(IniPath(), "Setting", e.Key, e.Value);
  }
}
BENCHMARK(BM_StoreTicksKeyByKey)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StoreTicksInOneReplacement(benchmark::State& state) {
  LayIni();
  int round = 0;
  for (auto _ : state) WriteProfileStrings(IniPath(), "Setting", Ticks(round++));
}
BENCHMARK(BM_StoreTicksInOneReplacement)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadTicksKeyByKey(benchmark::State& state) {
  LayIni();
  for (auto _ : state) {
    int ticked = 0;
    for (int i = 0; i < 40; ++i)
      ticked += ReadProfileString(IniPath(), "Setting", "Checked" + std::to_string(i), "True") == "True";
    benchmark::DoNotOptimize(ticked);
  }
}
BENCHMARK(BM_LoadTicksKeyByKey)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadTicksFromOneRead(benchmark::State& state) {
  LayIni();
  for (auto _ : state) {
    const TProfileSection section = ReadProfileSection(IniPath(), "Setting");
    int ticked = 0;
    for (int i = 0; i < 40; ++i) ticked += section.Value("Checked" + std::to_string(i)).value_or("True") == "True";
    benchmark::DoNotOptimize(ticked);
  }
}
BENCHMARK(BM_LoadTicksFromOneRead)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace sorvik

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::path(sorvik::IniPath()).parent_path(), ec);
  return 0;
}
