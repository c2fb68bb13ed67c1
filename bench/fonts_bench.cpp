// Font catalogue costs: building the catalogue (parsing the compiled-in
// fonts) and the one-time scan of the fonts installed on this machine.

#include <benchmark/benchmark.h>

#include "fonts/catalogue.h"

namespace {

void BM_CatalogueBuild(benchmark::State& state) {
  std::size_t faces = 0;
  for (auto _ : state) {
    auto cat = pm::build_font_catalogue({});
    faces = cat->loaded_faces.read([](const pm::FaceList& f) { return f.size(); });
    benchmark::DoNotOptimize(cat);
  }
  state.counters["faces"] = double(faces);
}
BENCHMARK(BM_CatalogueBuild)->Unit(benchmark::kMillisecond);

void BM_SystemFontScan(benchmark::State& state) {
  std::uint64_t faces = 0;
  auto folders = pm::system_font_folders();
  for (auto _ : state) {
    pm::FontCatalogue cat;
    cat.font_folders = folders;
    faces = pm::catalog_system_fonts(cat);
  }
  state.counters["faces"] = double(faces);
}
BENCHMARK(BM_SystemFontScan)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
