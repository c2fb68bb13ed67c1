// Typing through the command runner: 1,000 characters typed one by one near
// the start of a 200-page threaded story, each keystroke a full command
// (availability, guarded edit, undo step) followed by the recomposition the
// canvas asks for on the next frame.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench_text.h"
#include "compose/compose_cache.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_new.h"
#include "doc/text/story_ops.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/runner.h"

namespace pm {
namespace {

using bench::body_text;
using bench::kA4Height;
using bench::kA4Width;

// 200 A4 pages, one frame per page threaded into one story of 10 pt text.
std::pair<Document, Id> threaded_document() {
  NewDocumentOptions o;
  o.width = kA4Width;
  o.height = kA4Height;
  o.pages = 200;
  o.margins = {36, 36, 36, 36};
  Document doc = document_new(o);
  ParaFormat format = para_format_default();
  format.chars.size = 10.0;
  format.chars.leading = LeadingPoints{12.0};
  const std::string text = body_text(400 * 1024);
  Id story = 0, previous = 0;
  for (std::size_t i = 0; i < o.pages; ++i) {
    const Rect rect{36, 36, kA4Width - 36, 36 + 250};
    const auto r = new_text_frame(doc, SpreadList::Doc, i, rect, std::nullopt,
                                  i == 0 ? std::string_view(text) : "", format);
    if (!r) break;
    if (i == 0)
      story = r->second;
    else
      (void)thread_frames(doc, previous, r->first);
    previous = r->first;
  }
  return {std::move(doc), story};
}

json::Value object_of(std::initializer_list<std::pair<const char*, json::Value>> members) {
  json::Object o;
  for (const auto& [k, v] : members) o.insert_or_assign(k, v);
  return json::Value(std::move(o));
}

void BM_Type1000CharactersInto200PageStory(benchmark::State& state) {
  auto [doc, story] = threaded_document();
  const std::string typed = "typing one character at a time ";
  double total_ms = 0;
  std::size_t chars = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine = engine_new();
    add_document(engine, doc_slot_new(doc));
    (void)run_command(engine, "text.select", object_of({{"story", json::Value(story)}, {"anchor", 100}}));
    (void)compose_story_cached(*engine.cache, *engine.active_slot()->document, story);
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i) {
      const std::string one(1, typed[static_cast<std::size_t>(i) % typed.size()]);
      auto r = run_command(engine, "text.insert", object_of({{"text", json::Value(one)}}));
      if (!r) state.SkipWithError("text.insert failed");
      benchmark::DoNotOptimize(compose_story_cached(*engine.cache, *engine.active_slot()->document, story));
    }
    total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    chars += 1000;
  }
  // Wall-clock milliseconds per typed character, composition included.
  state.counters["ms_per_char"] = total_ms / static_cast<double>(chars);
}
BENCHMARK(BM_Type1000CharactersInto200PageStory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
