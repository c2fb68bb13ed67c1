// Interface translation: every widget text of every frame passes the text
// hook, so one frame's worth of texts must cost next to nothing.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "doc/item.h"
#include "ui/canvas/polylines.h"
#include "ui/i18n/translate.h"

namespace {

using namespace pm;

// Every text of the table looked up whole: far more texts than a frame shows.
void BM_TranslateEveryTableText(benchmark::State& state) {
  auto table = translation_table();
  for (auto _ : state) {
    for (const TranslationPair& pair : table) benchmark::DoNotOptimize(translate(pair.en));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * table.size()));
}
BENCHMARK(BM_TranslateEveryTableText)->Unit(benchmark::kMicrosecond);

// Texts the rules compose (a label's colon, a count, a drop-down arrow): a
// repeat finds the kept copy.
void BM_TranslateComposedTexts(benchmark::State& state) {
  const std::vector<std::string> texts = {"Layers:", "Window :", "3 errors",
                                          "1 pages", "Fonts ▾",  "Open Book…"};
  for (auto _ : state) {
    for (const std::string& text : texts) benchmark::DoNotOptimize(translate(text));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}
BENCHMARK(BM_TranslateComposedTexts)->Unit(benchmark::kMicrosecond);

// The outline of a frame with 200 cubic sides at 400 % zoom.
void BM_ItemScreenPolylines(benchmark::State& state) {
  Item item;
  SubPath sub;
  sub.closed = true;
  for (int i = 0; i < 200; ++i) {
    double x = 10.0 * i;
    sub.anchors.push_back({{x, 0}, {x - 3, -20}, {x + 3, 20}, true});
  }
  item.path.subpaths.push_back(sub);
  CanvasScreenMapping mapping;
  mapping.zoom = 4;
  for (auto _ : state) benchmark::DoNotOptimize(item_screen_polylines(item, mapping, Affine{}));
}
BENCHMARK(BM_ItemScreenPolylines)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
