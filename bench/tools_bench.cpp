// One move step of the selection tool: a Drag event while 1,000 selected
// items are being moved over a spread of 10,000 (a 100 × 100 grid), with
// snapping and every smart guide on. This is what each mouse move costs
// while dragging, snapping included.
#include <benchmark/benchmark.h>

#include <memory>
#include <variant>
#include <vector>

#include "grid_world.h"
#include "tools/lib/tool.h"
#include "tools/lib/tool_kinds.h"

namespace bench {
using namespace pm;

void move_steps(benchmark::State& state, Mods mods) {
  GridWorld world;
  const ToolContext ctx = world.ctx();
  const SpreadPlacement& placement = world.layout.placements.front();
  // Press inside a selected item away from the selection's handles (row
  // 45, column 50), then start the move.
  const Point press = placement.transform.apply({50 * kPitch + 4, 45 * kPitch + 4});
  std::unique_ptr<Tool> tool = make_selection_tool(false);
  (void)tool->pointer(ctx, {press.x, press.y, PointerKind::Press, {}});
  const ToolCommands first = tool->pointer(ctx, {press.x + 10, press.y + 10, PointerKind::Drag, {}});
  if (first.size() != 2 || !std::holds_alternative<tool_cmd::Step>(first.back()) ||
      std::get<tool_cmd::Step>(first.back()).id != "transform.move") {
    state.SkipWithError("the drag did not start a move");
    return;
  }
  // Alternate between two positions that land near nothing.
  double dx = 3.3;
  for (auto _ : state) {
    const ToolCommands out = tool->pointer(ctx, {press.x + dx, press.y + 5.3, PointerKind::Drag, mods});
    benchmark::DoNotOptimize(out.data());
    dx = dx == 3.3 ? 3.7 : 3.3;
  }
}

void BM_SelectionMoveStep(benchmark::State& state) {
  move_steps(state, {});
  state.SetLabel("1,000 of 10,000 items moving, snapping on");
}
BENCHMARK(BM_SelectionMoveStep)->Unit(benchmark::kMicrosecond);

// The same with cmd held, which turns snapping off: the tool's own share.
void BM_SelectionMoveStepNoSnap(benchmark::State& state) {
  move_steps(state, {.cmd = true});
  state.SetLabel("1,000 of 10,000 items moving, no snapping");
}
BENCHMARK(BM_SelectionMoveStepNoSnap)->Unit(benchmark::kMicrosecond);

}  // namespace bench

BENCHMARK_MAIN();
