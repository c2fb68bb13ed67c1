// One snapping call of a move step: 1,000 selected items dragged over a
// spread of 10,000 (a 100 × 100 grid), with guides and smart guides on.
// The smart guides visit every item of the spread on each call.
#include <benchmark/benchmark.h>

#include <vector>

#include "grid_world.h"
#include "tools/snap/snap.h"

namespace bench {
using namespace pm;

void snap_step(benchmark::State& state, bool align) {
  GridWorld world;
  ToolContext ctx = world.ctx();
  // Without alignment the search goes on to equal spacing, which compares
  // the items of the moving band pairwise.
  ctx.snap.align_edges = align;
  ctx.snap.align_centers = align;
  SnapQuery query;
  query.ids = world.selection.items;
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
