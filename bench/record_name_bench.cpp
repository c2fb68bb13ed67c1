// A command that names a record, by the name the document gives it:
// `object.fill` by the last of N swatches' names (100, 10,000 and 100,000
// swatches), the frame it fills selected. The door looks the name up in the
// swatch list once, as given, before the handler runs; the rest is the
// edit. Its instructions, the command alone:
//   taskset -c 0 valgrind --tool=callgrind --toggle-collect='*run_command*'
//     ./record_name_bench --benchmark_filter='BM_FillBySwatchName/100000'
// and beside it the same of main before, to read the door's share.

#include <benchmark/benchmark.h>

#include <string>

#include "base/strings.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_new.h"
#include "doc/text/story_ops.h"
#include "engine/engine.h"
#include "engine/runner.h"

namespace pm {
namespace {

void BM_FillBySwatchName(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  NewDocumentOptions o;
  o.pages = 1;
  Document doc = document_new(o);
  const auto made =
      new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 500, 700}, std::nullopt, "x", para_format_default());
  if (!made) {
    state.SkipWithError("no frame");
    return;
  }
  for (std::size_t i = 0; i < n; ++i)
    doc.swatches.push_back(Swatch{cat("Swatch ", i), SwatchColor{Color{Rgb{0.5f, 0, 0}}, ColorType::Process},
                                  false, true, false});
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(doc));
  const std::string last = cat("Swatch ", n - 1);
  json::Array ids;
  ids.push_back(json::Value(made->first));
  for (auto _ : state) {
    json::Object args;
    args.insert_or_assign("swatch", json::Value(last));
    args.insert_or_assign("ids", json::Value(ids));
    auto r = run_command(engine, "object.fill", json::Value(std::move(args)));
    if (!r) state.SkipWithError("object.fill failed");
    benchmark::DoNotOptimize(r);
    // The undo history stays as short as the first step's.
    state.PauseTiming();
    engine.active_slot()->undo.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FillBySwatchName)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
