// Object commands through the runner: moving 1,000 selected items on a
// spread of 10,000, and a 100 × 100 grid of frames.
#include <benchmark/benchmark.h>

#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "geom/shapes.h"

namespace {
using namespace pm;

Document spread_of(std::size_t items) {
  NewDocumentOptions options;
  options.pages = 1;
  options.width = 2000;
  options.height = 2000;
  Document doc = document_new(options);
  const Id layer = doc.layers.front().id;
  for (std::size_t i = 0; i < items; ++i) {
    const double x = static_cast<double>(i % 100) * 20;
    const double y = static_cast<double>(i / 100) * 20;
    (void)insert_item(doc, SpreadList::Doc, 0,
                      new_item(issue_id(doc), layer, Shape::Rectangle, rect_path({x, y, x + 10, y + 10})));
  }
  return doc;
}

Engine engine_with(Document doc) {
  Engine engine = engine_new();
  engine.commands = command_registry();
  add_document(engine, doc_slot_new(std::move(doc)));
  return engine;
}

void BM_MoveThousandOfTenThousand(benchmark::State& state) {
  Engine engine = engine_with(spread_of(10000));
  DocSlot& slot = *engine.active_slot();
  for (const auto& item : slot.document->spreads[0]->items) {
    if (slot.selection.items.size() == 1000) break;
    slot.selection.items.push_back(item->id);
  }
  json::Object args;
  args.insert_or_assign("dx", json::Value(1.0));
  args.insert_or_assign("dy", json::Value(0.5));
  const json::Value move(std::move(args));
  for (auto _ : state) {
    auto r = run_command(engine, "transform.move", move);
    if (!r) state.SkipWithError("move failed");
    slot.undo.clear();  // keep the history from growing with the iterations
  }
}
BENCHMARK(BM_MoveThousandOfTenThousand)->Unit(benchmark::kMillisecond);

void BM_FrameGridHundredByHundred(benchmark::State& state) {
  const json::Value grid =
      *json::parse(R"({"rect": [0, 0, 2000, 2000], "cols": 100, "rows": 100, "gutter": 2})");
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine = engine_with(spread_of(0));
    state.ResumeTiming();
    auto r = run_command(engine, "frame.grid", grid);
    if (!r) state.SkipWithError("grid failed");
  }
}
BENCHMARK(BM_FrameGridHundredByHundred)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
