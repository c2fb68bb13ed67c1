// One guarded edit through the command runner (move one item, with its undo
// step) on a 200-page document holding 10,000 items, and the bytes it
// allocates.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "engine/availability.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "geom/shapes.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<std::size_t> g_bytes{0};
std::atomic<std::size_t> g_allocations{0};
}  // namespace

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) {
    g_bytes.fetch_add(size, std::memory_order_relaxed);
    g_allocations.fetch_add(1, std::memory_order_relaxed);
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace bench {
using namespace pm;

// Moves the item named by "id" one point right.
CommandResult move_one(Engine& engine, json::Value args) {
  const Id id = args.find("id")->as_u64();
  return edit_active_document(engine, [id](Document& doc, Selection&) -> CommandResult {
    item_by_id_mut(doc, id)->xf.e += 1;
    return json::Value();
  });
}

const std::vector<CommandSpec> kCommands = {
    {std::nullopt, "bench.move", "Move", {}, "{id}", require_document, move_one, true, true}};

void BM_GuardedEditMoveOneItem(benchmark::State& state) {
  NewDocumentOptions o = new_document_options_default();
  o.pages = 200;
  o.facingPages = false;
  Document doc = document_new(o);
  Id middle = 0;
  for (std::size_t s = 0; s < doc.spreads.size(); ++s)
    for (int k = 0; k < 10'000 / 200; ++k) {
      const double x = 10.0 * k;
      Item item = new_item(issue_id(doc), 1, Shape::Rectangle, rect_path({x, 100, x + 8, 108}));
      const Id id = insert_item(doc, SpreadList::Doc, s, std::move(item)).value();
      if (s == doc.spreads.size() / 2 && k == 25) middle = id;
    }
  Engine engine = engine_new();
  engine.commands = kCommands;
  add_document(engine, doc_slot_new(std::move(doc)));
  json::Object args;
  args.insert_or_assign("id", json::Value(middle));
  const json::Value arguments(std::move(args));
  // Fill the undo stack so every measured edit also drops the oldest step.
  for (int i = 0; i < 1000; ++i) (void)run_command(engine, "bench.move", arguments);

  std::size_t bytes = 0, allocations = 0;
  for (auto _ : state) {
    g_bytes = 0;
    g_allocations = 0;
    g_counting = true;
    auto r = run_command(engine, "bench.move", arguments);
    g_counting = false;
    bytes = g_bytes;
    allocations = g_allocations;
    benchmark::DoNotOptimize(r);
  }
  state.counters["bytes_allocated"] = static_cast<double>(bytes);
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["spreads"] = static_cast<double>(engine.active_slot()->document->spreads.size());
}
BENCHMARK(BM_GuardedEditMoveOneItem)->Unit(benchmark::kMicrosecond);

}  // namespace bench

BENCHMARK_MAIN();
