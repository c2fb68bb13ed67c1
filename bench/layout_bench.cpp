// Layout commands through the runner: inserting 100 pages into the middle of
// a 500-page facing-pages document with an item on every page.
#include <benchmark/benchmark.h>

#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "geom/shapes.h"

namespace {
using namespace pm;

Document book_of(std::uint64_t pages) {
  NewDocumentOptions options;
  options.pages = pages;
  options.width = 612;
  options.height = 792;
  options.facingPages = true;
  Document doc = document_new(options);
  const Id layer = doc.layers.front().id;
  for (std::size_t s = 0; s < doc.spreads.size(); ++s)
    for (const Page& page : std::vector<Page>(doc.spreads[s]->pages)) {
      const double x = page.x + 36;
      (void)insert_item(doc, SpreadList::Doc, s,
                        new_item(issue_id(doc), layer, Shape::Rectangle, rect_path({x, 36, x + 100, 136})));
    }
  return doc;
}

void BM_InsertHundredPagesIntoFiveHundred(benchmark::State& state) {
  const Document start = book_of(500);
  Engine engine = engine_new();
  engine.commands = command_registry();
  json::Object args;
  args.insert_or_assign("count", json::Value(100));
  args.insert_or_assign("after", json::Value(250));
  const json::Value insert(std::move(args));
  for (auto _ : state) {
    state.PauseTiming();
    while (!engine.docs.empty()) close_document(engine, 0);
    add_document(engine, doc_slot_new(start));
    state.ResumeTiming();
    auto r = run_command(engine, "layout.pages.insert", insert);
    if (!r) state.SkipWithError("insert failed");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_InsertHundredPagesIntoFiveHundred)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
