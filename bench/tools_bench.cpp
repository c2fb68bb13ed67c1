// One move step of the selection tool: a Drag event while 1,000 selected
// items are being moved over a spread of 10,000 (a 100 × 100 grid), with
// snapping and every smart guide on. This is what each mouse move costs
// while dragging, snapping included.
#include <benchmark/benchmark.h>

#include <memory>
#include <variant>
#include <vector>

#include "compose/compose_cache.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "geom/shapes.h"
#include "tools/layout/canvas_layout.h"
#include "tools/lib/tool.h"
#include "tools/lib/tool_kinds.h"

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

  World() {
    NewDocumentOptions options;
    options.title = "Move";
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
        if (row >= 40 && row < 40 + kSelectedRows) selection.items.push_back(id);
      }
    }
    layout = layout_spreads(doc, false);
  }

  ToolContext ctx() {
    return ToolContext{.zoom = 1.0,
                       .active_layer = doc.layers.front().id,
                       .document = doc,
                       .selection = selection,
                       .compose_cache = cache,
                       .placements = layout.placements};
  }
};

void move_steps(benchmark::State& state, Mods mods) {
  World world;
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
