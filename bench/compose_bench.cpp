// Composing long threaded stories: a cold composition of a 200-page story
// (400 kB of 10 pt text, one frame per A4 page), and the recomposition after
// one character is typed on page 1 of a 500-page story, through the
// composition cache, whole and as the canvas asks for it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench_page.h"
#include "bench_text.h"
#include "compose/chain.h"
#include "compose/compose_cache.h"
#include "compose/compose_story.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/presets.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "render/changed_regions.h"

namespace pm {
namespace {

using bench::body_text;
using bench::kA4Height;
using bench::kA4Width;

std::pair<Document, Id> threaded_document(std::size_t pages, double frame_height, const std::string& text) {
  return bench::threaded_a4_story(pages, frame_height, text);
}

std::size_t pages_with_text(const ComposedStory& s) {
  std::size_t n = 0;
  for (const ComposedFrame& f : s.frames) n += f.lines.empty() ? 0 : 1;
  return n;
}

void BM_ColdCompose200Pages(benchmark::State& state) {
  // Frames a third of the page tall carry 400 kB over about 200 pages.
  const auto [doc, story] = threaded_document(200, 250, body_text(400 * 1024));
  std::size_t filled = 0;
  double total_ms = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const ComposedStory s = compose_story(doc, story, {});
    total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    filled = pages_with_text(s);
    benchmark::DoNotOptimize(s.frames.data());
  }
  state.counters["pages"] = static_cast<double>(filled);
  // Wall-clock milliseconds per page with text.
  state.counters["ms_per_page"] =
      total_ms / static_cast<double>(state.iterations()) / static_cast<double>(filled);
}
BENCHMARK(BM_ColdCompose200Pages)->Unit(benchmark::kMillisecond)->Iterations(3);

// Apart, so that callgrind can count it alone (--toggle-collect=*measured_compose*).
[[gnu::noinline]] Shared<ComposedStory> measured_compose(ComposeCache& cache, const Document& doc, Id story) {
  return compose_story_cached(cache, doc, story);
}

// A user typing on page 1: each character goes into the document the last
// one left, and the cache recomposes from the composition before it. A few
// characters first, so the heap already holds the compositions the cache
// keeps (the first edits after a cold composition also pay for fresh
// memory; the next benchmark shows that case).
void BM_WarmEditOnPage1Of500(benchmark::State& state) {
  auto [doc, story] = threaded_document(500, 250, body_text(1000 * 1024));
  ComposeCache cache;
  (void)compose_story_cached(cache, doc, story);
  std::size_t at = 40;
  const auto type_one = [&] {
    story_insert_text(*story_by_id_mut(doc, story), at++, "e");
    return compose_story_cached(cache, doc, story);
  };
  for (int i = 0; i < 5; ++i) (void)type_one();
  std::size_t filled = 0;
  for (auto _ : state) {
    story_insert_text(*story_by_id_mut(doc, story), at++, "e");
    const Shared<ComposedStory> s = measured_compose(cache, doc, story);
    filled = pages_with_text(*s);
    benchmark::DoNotOptimize(s.get());
  }
  state.counters["pages"] = static_cast<double>(filled);
}
BENCHMARK(BM_WarmEditOnPage1Of500)->Unit(benchmark::kMillisecond)->Iterations(20);

// The first character typed after a cold composition of the same story.
void BM_FirstEditAfterColdCompose(benchmark::State& state) {
  const auto [doc, story] = threaded_document(500, 250, body_text(1000 * 1024));
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ComposeCache cache;
    (void)compose_story_cached(cache, doc, story);
    Document edited = doc;
    story_insert_text(*story_by_id_mut(edited, story), 40 + static_cast<std::size_t>(n++ % 50), "e");
    state.ResumeTiming();
    const Shared<ComposedStory> s = compose_story_cached(cache, edited, story);
    benchmark::DoNotOptimize(s.get());
  }
}
BENCHMARK(BM_FirstEditAfterColdCompose)->Unit(benchmark::kMillisecond)->Iterations(3);

// Keys typed on page 1 of 500 full A4 pages (3.35 MB of text), through the
// composition cache. Argument 0: a character that leaves the paragraph's
// line count alone (the layout falls back into step on page 1). Argument
// 1: a line's worth of text put in and taken out in turn, so that every
// page after the first moves by a line (a whole-book reflow, as a typed
// key does every 70 keys or so).
void BM_KeyOnPage1OfFullPages(benchmark::State& state) {
  auto [doc, story] = threaded_document(500, kA4Height - 72, body_text(500 * 6700));
  ComposeCache cache;
  (void)compose_story_cached(cache, doc, story);
  const bool reflow = state.range(0) != 0;
  const std::string line(110, 'e');
  std::size_t at = 40, n = 0;
  const auto edit = [&] {
    Story& s = *story_by_id_mut(doc, story);
    if (!reflow)
      story_insert_text(s, at++, "e");
    else if (n++ % 2 == 0)
      story_insert_text(s, 40, line);
    else
      story_delete_range(s, 40, 40 + line.size());
  };
  for (int i = 0; i < 2; ++i) {
    edit();
    (void)compose_story_cached(cache, doc, story);
  }
  std::size_t filled = 0;
  for (auto _ : state) {
    state.PauseTiming();
    edit();
    state.ResumeTiming();
    const Shared<ComposedStory> s = measured_compose(cache, doc, story);
    filled = pages_with_text(*s);
    benchmark::DoNotOptimize(s.get());
  }
  state.counters["pages"] = static_cast<double>(filled);
}
BENCHMARK(BM_KeyOnPage1OfFullPages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(4);

// Apart, for callgrind (--toggle-collect=*measured_canvas_key*): what the
// canvas's interface thread does with a new snapshot before it draws it.
[[gnu::noinline]] std::size_t measured_canvas_key(ComposeCache& cache, const Shared<Document>& shown,
                                                  const Shared<Document>& now, const RegionShown& in_view) {
  const auto regions = changed_regions(shown, now, &cache, in_view);
  return regions ? regions->size() : 0;
}

// The same keys as the canvas takes them: it asks what changed in the
// pages it shows (pages 1 and 2, as an image with a margin round the view
// holds them), which composes the story through those pages only; the
// whole composition is finished on the cache's own thread, waited for
// between keys (outside the measure) as a writer's pace lets it finish.
void BM_CanvasKeyOnPage1OfFullPages(benchmark::State& state) {
  auto [doc, story] = threaded_document(500, kA4Height - 72, body_text(500 * 6700));
  ComposeCache cache;
  Shared<Document> shown = share(doc);
  (void)compose_story_cached(cache, *shown, story);
  const bool reflow = state.range(0) != 0;
  const std::string line(110, 'e');
  std::size_t at = 40, n = 0;
  const RegionShown in_view = [](const ChangedRegion& r) { return r.list == 0 && r.index <= 1; };
  const auto edited = [&] {
    Document d = *shown;
    Story& s = *story_by_id_mut(d, story);
    if (!reflow)
      story_insert_text(s, at++, "e");
    else if (n++ % 2 == 0)
      story_insert_text(s, 40, line);
    else
      story_delete_range(s, 40, 40 + line.size());
    return share(std::move(d));
  };
  for (int i = 0; i < 2; ++i) {
    const Shared<Document> now = edited();
    (void)measured_canvas_key(cache, shown, now, in_view);
    cache.wait_for_finishing();
    shown = now;
  }
  std::size_t regions = 0, stopped = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const Shared<Document> now = edited();
    state.ResumeTiming();
    regions = measured_canvas_key(cache, shown, now, in_view);
    state.PauseTiming();
    stopped += compose_story_shown(cache, *now, story)->stoppedAfter ? 1 : 0;
    cache.wait_for_finishing();
    shown = now;
    state.ResumeTiming();
  }
  state.counters["regions"] = static_cast<double>(regions);
  // Keys whose composition stopped after the pages shown.
  state.counters["stopped"] = static_cast<double>(stopped);
  state.counters["pages"] = static_cast<double>(pages_with_text(*compose_story_cached(cache, *shown, story)));
}
BENCHMARK(BM_CanvasKeyOnPage1OfFullPages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
