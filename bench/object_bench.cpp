// Object commands through the runner: moving 1,000 selected items on a
// spread of 10,000, a 100 × 100 grid of frames, and one frame made on a
// spread of 1,000 to 16,000 items (what each edit's checks cost there).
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

// The edit and its checks, by themselves, for callgrind's --toggle-collect.
__attribute__((noinline)) CommandResult measured_frame_create(Engine& engine, const json::Value& args) {
  return run_command(engine, "frame.create", args);
}

void BM_FrameCreateOnFullSpread(benchmark::State& state) {
  Engine engine = engine_with(spread_of(static_cast<std::size_t>(state.range(0))));
  DocSlot& slot = *engine.active_slot();
  const json::Value create = *json::parse(R"({"rect": [10, 10, 60, 60]})");
  const Shared<Document> start = slot.document;
  // Once outside the measure: what the first edit builds for the spread
  // (its item index) is then in place, as in a session.
  (void)run_command(engine, "frame.create", create);
  slot.document = start;
  slot.undo.clear();
  for (auto _ : state) {
    auto r = measured_frame_create(engine, create);
    if (!r) state.SkipWithError("frame.create failed");
    state.PauseTiming();
    // Back to the spread it started from, so that each frame is made on the
    // same number of items.
    slot.document = start;
    slot.undo.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FrameCreateOnFullSpread)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
