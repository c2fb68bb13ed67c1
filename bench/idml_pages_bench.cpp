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

Document pages_document(std::size_t pages) {
  NewDocumentOptions options;
  options.pages = static_cast<std::uint32_t>(pages);
  Document doc = document_new(options);
  for (std::size_t s = 0; s < doc.spreads.size(); ++s) {
    Spread& spread = make_mut(doc.spreads[s]);
    for (Page& page : spread.pages) {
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
  const Shared<Document> doc = share(pages_document(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    std::vector<std::string> warnings;
    auto bytes = export_idml(doc, false, &warnings);
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_ExportPages)->Arg(125)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_OpenPages(benchmark::State& state) {
  const auto bytes = export_idml(share(pages_document(static_cast<std::size_t>(state.range(0)))), false);
  if (!bytes) {
    state.SkipWithError("export failed");
    return;
  }
  for (auto _ : state) {
    auto doc = import_idml(*bytes, nullptr);
    benchmark::DoNotOptimize(doc);
  }
}
BENCHMARK(BM_OpenPages)->Arg(125)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
