// One snapping call of a move step: 1,000 selected items dragged over a
// spread of 10,000 (a 100 × 100 grid), with guides and smart guides on.
// The smart guides visit every item of the spread on each call.
#include <benchmark/benchmark.h>

#include <vector>

#include "compose/compose_cache.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "geom/shapes.h"
#include "tools/layout/canvas_layout.h"
#include "tools/snap/snap.h"

namespace bench {
using namespace pm;

constexpr int kSide = 100;         // items per row and per column
constexpr int kSelectedRows = 10;  // 1,000 items move
constexpr double kPitch = 14;

struct World {
  Document doc;
  Selection selection;
  ComposeCache cache;
  CanvasLayout layout;
  std::vector<Id> moving;

  World() {
    NewDocumentOptions options;
    options.title = "Snap";
    options.width = kSide * kPitch;
    options.height = kSide * kPitch;
    doc = document_new(options);
    const Id layer = doc.layers.front().id;
    for (int row = 0; row < kSide; ++row) {
      for (int col = 0; col < kSide; ++col) {
        const Id id = issue_id(doc);
        // Uneven sizes and gaps, so that few gaps and sizes repeat.
        const double x = col * kPitch + (row % 3);
        const double y = row * kPitch + (col % 5) * 0.5;
        Item item = new_item(id, layer, Shape::Rectangle, rect_path({x, y, x + 8 + (col % 4), y + 9}));
        (void)insert_item(doc, SpreadList::Doc, 0, std::move(item));
        if (row >= 40 && row < 40 + kSelectedRows) moving.push_back(id);
      }
    }
    selection.items = moving;
    layout = layout_spreads(doc, false);
  }
};

void snap_step(benchmark::State& state, bool align) {
  World world;
  ToolContext ctx{.zoom = 1.0,
                  .active_layer = world.doc.layers.front().id,
                  .document = world.doc,
                  .selection = world.selection,
                  .compose_cache = world.cache,
                  .placements = world.layout.placements};
  // Without alignment the search goes on to equal spacing, which compares
  // the items of the moving band pairwise.
  ctx.snap.align_edges = align;
  ctx.snap.align_centers = align;
  SnapQuery query;
  query.ids = world.moving;
  query.x_edges = SnapEdges::all();
  query.y_edges = SnapEdges::all();
  // The selection's bounds, dragged to where no guide, margin or baseline
  // is near, so that the smart guides run.
  query.rect = {7.3, 570, kSide * kPitch + 7.3, 716};
  for (auto _ : state) {
    const SnapOutcome out = snap_rect(ctx, query);
    benchmark::DoNotOptimize(out.dx);
  }
}

void BM_SnapMoveStep(benchmark::State& state) { snap_step(state, true); }
void BM_SnapMoveStepSpacing(benchmark::State& state) { snap_step(state, false); }
BENCHMARK(BM_SnapMoveStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapMoveStepSpacing)->Unit(benchmark::kMicrosecond);

}  // namespace bench

BENCHMARK_MAIN();
