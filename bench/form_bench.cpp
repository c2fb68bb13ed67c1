// Form fields made one command per object, as a script or the Buttons and
// Forms panel does: `n` rectangles, ten on each page (argument 1 = 10) or
// all on one page (argument 1 = 0), each turned into a check box with its
// default name by its own "form.set". The cost of one command should not
// grow with the document: 5,000 objects should take ten times 500.
//
// Wall, pinned to two cores:
//   taskset -c 2,3 build/bench-release/bench/form_bench
// Instructions, one core, counting the commands only:
//   LP_NUM_THREADS=0 taskset -c 2 valgrind --tool=callgrind --toggle-collect='*measured_form_set*'
//     build/bench-release/bench/form_bench --benchmark_filter='FormSetOneCommandPerObject/5000/10'

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "geom/shapes.h"

namespace pm {
namespace {

// `n` rectangles, `per_page` on each page (all on one when 0).
Document form_bench_document(std::size_t n, std::size_t per_page) {
  NewDocumentOptions o;
  o.pages = per_page == 0 ? 1 : (n + per_page - 1) / per_page;
  o.facingPages = false;
  Document doc = document_new(o);
  for (std::size_t i = 0; i < n; ++i) {
    const double x = 20.0 * static_cast<double>(i % 25), y = 20.0 * static_cast<double>(i / 25 % 30);
    Item item =
        new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path({x, y, x + 12, y + 12}));
    const std::size_t page = per_page == 0 ? 0 : i / per_page;
    if (!insert_item(doc, SpreadList::Doc, page, std::move(item))) std::abort();
  }
  return doc;
}

// One "form.set" per object; not inlined, so that callgrind can count it
// alone.
[[gnu::noinline]] bool measured_form_set(Engine& engine, const std::vector<Id>& ids) {
  for (Id id : ids) {
    json::Object args;
    args.emplace("ids", json::Array{json::Value(id)});
    args.emplace("kind", json::Value("checkBox"));
    if (!run_command(engine, "form.set", json::Value(std::move(args)))) return false;
  }
  return true;
}

void BM_FormSetOneCommandPerObject(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  Engine engine = engine_new();
  engine.commands = command_registry();
  add_document(engine, doc_slot_new(form_bench_document(n, static_cast<std::size_t>(state.range(1)))));
  DocSlot& slot = *engine.active_slot();
  std::vector<Id> ids;
  for (const auto& spread : slot.document->spreads)
    for (const auto& item : spread->items) ids.push_back(item->id);
  const Shared<Document> start = slot.document;
  for (auto _ : state) {
    state.PauseTiming();
    slot.document = start;
    slot.undo.clear();
    slot.redo.clear();
    engine.journal.clear();
    state.ResumeTiming();
    if (!measured_form_set(engine, ids)) state.SkipWithError("form.set failed");
  }
  state.counters["commands"] = static_cast<double>(n);
}
BENCHMARK(BM_FormSetOneCommandPerObject)
    ->Args({500, 10})
    ->Args({2'000, 10})
    ->Args({5'000, 10})
    ->Args({500, 0})
    ->Args({2'000, 0})
    ->Args({5'000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
