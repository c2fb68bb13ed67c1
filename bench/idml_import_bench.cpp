// Opening the largest corpus package, jung-math-1.idml (6.1 MB of XML), as
// a validated document; beside it, when PM_BENCH_SCRIBUS_DISPLAY names a
// free X display (such as ":66"), Scribus opening the same file through
// scripts/idml_scribus_check (which starts its own Xvfb, about a second of
// the figure). Run from the project root so that ../shared/corpus is found.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "idml/import/idml_import.h"

namespace {
using namespace pm;

const std::filesystem::path& jung_math_path() {
  static const std::filesystem::path path =
      std::filesystem::current_path() / ".." / "shared" / "corpus" / "idml" / "jung-math-1.idml";
  return path;
}

const std::string& jung_math() {
  static const std::string* bytes = [] {
    std::ifstream in(jung_math_path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return new std::string(s.str());
  }();
  return *bytes;
}

double peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_ImportJungMath(benchmark::State& state) {
  const std::string& bytes = jung_math();
  if (bytes.empty()) {
    state.SkipWithError("../shared/corpus/idml/jung-math-1.idml not found");
    return;
  }
  std::size_t stories = 0;
  for (auto _ : state) {
    auto doc = import_idml(bytes, nullptr);
    if (!doc) {
      state.SkipWithError(doc.error().text().c_str());
      break;
    }
    stories = doc->stories.size();
    benchmark::DoNotOptimize(doc);
  }
  state.counters["stories"] = static_cast<double>(stories);
  state.counters["peak_RSS_MB"] = peak_rss_mb();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ImportJungMath)->Unit(benchmark::kMillisecond);

void BM_ScribusOpensJungMath(benchmark::State& state) {
  const char* display = std::getenv("PM_BENCH_SCRIBUS_DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("set PM_BENCH_SCRIBUS_DISPLAY to a free X display to run Scribus beside");
    return;
  }
  const std::string command = "scripts/idml_scribus_check '" + std::string(display) + "' '" +
                              jung_math_path().string() + "' >/dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("scripts/idml_scribus_check failed");
}
BENCHMARK(BM_ScribusOpensJungMath)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
