// Typing through the command runner: 1,000 characters typed one by one near
// the start of a 200-page threaded story, each keystroke a full command
// (availability, guarded edit, undo step) followed by the recomposition the
// canvas asks for on the next frame. Then the same into a 200-page primary
// story whose last page is almost full, with smart text reflow adding the
// pages the typing needs (argument 1) and without it (argument 0). Last,
// autoflow of a text that needs 250, 500, 1,000 or 2,000 pages from one frame
// on the first page; its instructions:
//   taskset -c 0 valgrind --tool=callgrind --toggle-collect='*autoflow_story*'
//     ./text_bench --benchmark_filter='BM_AutoflowPages/1000'
// And 200 keys typed into one long paragraph (100 bytes, 64 KiB, 256 KiB,
// 1 MiB less 1 KiB; argument 1: holding a text variable's marker), 3 bytes
// each at a third of it, where the check of the paragraph bound after each
// edit measures the whole paragraph; the commands' instructions:
//   taskset -c 0 valgrind --tool=callgrind --toggle-collect='*measured_insert*'
//     ./text_bench --benchmark_filter='BM_TypeIntoLongParagraph/1047552/0'

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "bench_text.h"
#include "compose/compose_cache.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/doc_pages.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "engine/autoflow.h"
#include "engine/cmd/file/text_place.h"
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

// One frame on the first of 200 A4 pages, its story primary and flowed onto
// pages of its own until it fits, then lengthened until its last frame has
// room for about 400 more bytes.
std::pair<Document, Id> primary_story_document() {
  NewDocumentOptions o;
  o.width = kA4Width;
  o.height = kA4Height;
  o.margins = {36, 36, 36, 36};
  Document doc = document_new(o);
  ParaFormat format = para_format_default();
  format.chars.size = 10.0;
  format.chars.leading = LeadingPoints{12.0};
  const auto made = new_text_frame(doc, SpreadList::Doc, 0, {36, 36, kA4Width - 36, kA4Height - 36},
                                   std::nullopt, body_text(1'400'000), format);
  if (!made) std::abort();
  const Id story = made->second;
  doc.settings.primaryStory = story;
  (void)autoflow_story(doc, story, 500);
  const std::string more = body_text(100'000);
  for (std::size_t step : {2048, 512, 128}) {
    for (;;) {
      Document longer = doc;
      Story& s = *story_by_id_mut(longer, story);
      story_insert_text(s, s.text.size(), std::string_view(more).substr(0, step));
      if (story_fit_state(longer, story).overset) break;
      doc = std::move(longer);
    }
  }
  Story& s = *story_by_id_mut(doc, story);
  story_delete_range(s, s.text.size() - 300, s.text.size());
  return {std::move(doc), story};
}

void BM_TypeWithSmartReflowInto200PagePrimaryStory(benchmark::State& state) {
  auto [doc, story] = primary_story_document();
  const std::size_t pages = document_page_count(doc);
  const std::string typed = "typing one character at a time ";
  double total_ms = 0;
  std::size_t chars = 0, added = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine = engine_new();
    engine.prefs.smartTextReflow = state.range(0) != 0;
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
    added = document_page_count(*engine.active_slot()->document) - pages;
  }
  state.counters["ms_per_char"] = total_ms / static_cast<double>(chars);
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["pages_added"] = static_cast<double>(added);
}
BENCHMARK(BM_TypeWithSmartReflowInto200PagePrimaryStory)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// One frame on page 1 of an A4 document and text of 24 pt for about
// `pages` pages, flowed onto pages added until it fits.
void BM_AutoflowPages(benchmark::State& state) {
  const auto pages = static_cast<std::size_t>(state.range(0));
  NewDocumentOptions o;
  o.width = kA4Width;
  o.height = kA4Height;
  o.margins = {36, 36, 36, 36};
  ParaFormat format = para_format_default();
  format.chars.size = 24.0;
  format.chars.leading = LeadingPoints{28.0};
  const std::string text = body_text(pages * 1100);
  std::size_t made = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Document doc = document_new(o);
    const auto frame = new_text_frame(doc, SpreadList::Doc, 0, {36, 36, kA4Width - 36, kA4Height - 36},
                                      std::nullopt, text, format);
    if (!frame) state.SkipWithError("no frame");
    state.ResumeTiming();
    auto added = autoflow_story(doc, frame->second, 2 * pages + 100);
    if (!added) state.SkipWithError("autoflow failed");
    made = document_page_count(doc);
  }
  state.counters["pages"] = static_cast<double>(made);
}
BENCHMARK(BM_AutoflowPages)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The typed command alone, which callgrind collects (the toggle switches at
// each entry, so it names a function no command calls itself).
__attribute__((noinline)) CommandResult measured_insert(Engine& engine, json::Value args) {
  return run_command(engine, "text.insert", std::move(args));
}

void BM_TypeIntoLongParagraph(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(state.range(0));
  const bool marker = state.range(1) != 0;
  std::string text = body_text(bytes);
  std::replace(text.begin(), text.end(), '\n', ' ');
  text.resize(bytes);
  // The first variable (of those every document holds), as its marker.
  if (marker) text.replace(10, 3, "\xEE\x84\x80");
  NewDocumentOptions o;
  o.pages = 1;
  Document doc = document_new(o);
  const auto made =
      new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 500, 700}, std::nullopt, text, para_format_default());
  if (!made) {
    state.SkipWithError("no frame");
    return;
  }
  const Id story = made->second;
  constexpr int kKeys = 200;
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine = engine_new();
    add_document(engine, doc_slot_new(doc));
    (void)run_command(
        engine, "text.select",
        object_of({{"story", json::Value(story)}, {"anchor", json::Value(std::uint64_t{bytes / 3})}}));
    state.ResumeTiming();
    for (int i = 0; i < kKeys; ++i) {
      auto r = measured_insert(engine, object_of({{"text", json::Value("abc")}}));
      if (!r) state.SkipWithError("text.insert failed");
      benchmark::DoNotOptimize(r);
    }
    state.PauseTiming();
    engine = Engine{};
    state.ResumeTiming();
  }
  state.counters["time_per_key"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kKeys,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TypeIntoLongParagraph)
    ->ArgsProduct({{100, 64 << 10, 256 << 10, (1 << 20) - 1024}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
