// IDML export and open of a long document whose pages hold guides, liquid
// rules and transitions, and a frame each: what the page writer and reader
// cost as the pages grow.

#include <benchmark/benchmark.h>

#include <string>

#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "geom/shapes.h"
#include "idml/export/idml_export.h"
#include "idml/import/idml_import.h"

namespace pm {
namespace {

// With `settings`, every page holds two guides and a liquid rule, and every
// second spread's pages a transition; without, the pages are as new.
Document pages_document(std::size_t pages, bool settings) {
  NewDocumentOptions options;
  options.pages = static_cast<std::uint32_t>(pages);
  Document doc = document_new(options);
  for (std::size_t s = 0; s < doc.spreads.size(); ++s) {
    Spread& spread = make_mut(doc.spreads[s]);
    for (Page& page : spread.pages) {
      if (!settings) break;
      page.guides = {Guide{Orientation::Vertical, 200, false, false, std::nullopt, false},
                     Guide{Orientation::Horizontal, 300, true, false, std::nullopt, false}};
      page.liquid = LiquidRule::Scale;
      if (s % 2 == 1) page.transition = PageTransition{TransitionKind::Wipe, 2.5, true};
    }
    Item item =
        new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path({36, 36, 136, 136}));
    (void)insert_item(doc, SpreadList::Doc, s, std::move(item));
  }
  return doc;
}

void BM_ExportPages(benchmark::State& state) {
  const Shared<Document> doc =
      share(pages_document(static_cast<std::size_t>(state.range(0)), state.range(1) != 0));
  std::size_t size = 0;
  for (auto _ : state) {
    std::vector<std::string> warnings;
    auto bytes = export_idml(doc, false, &warnings);
    size = bytes ? bytes->size() : 0;
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_ExportPages)->ArgsProduct({{125, 500, 2000, 8000}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_OpenPages(benchmark::State& state) {
  const auto bytes = export_idml(
      share(pages_document(static_cast<std::size_t>(state.range(0)), state.range(1) != 0)), false);
  if (!bytes) {
    state.SkipWithError("export failed");
    return;
  }
  for (auto _ : state) {
    auto doc = import_idml(*bytes, nullptr);
    benchmark::DoNotOptimize(doc);
  }
}
BENCHMARK(BM_OpenPages)->ArgsProduct({{125, 500, 2000, 8000}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
