// Regenerating the contents and the index of a 500-page document holding
// 2,000 headings and 3,000 index markers, and typing one character in a
// document with 500 endnotes against the same document without them. Then
// two walks over every story of the same book at 500, 2,000 and 8,000 pages
// (a story a page), which should grow with the pages: `index.list`, and the
// missing-font warnings an opening gives (its headings' family missing),
// each after a first run that filled the composition cache (with what the
// cache estimates it holds beside what that run added to the heap and the
// resident memory). Last, the
// composition of a 200-page story holding 10,000 footnotes numbered in
// arabic numerals (argument 0) and in lower-case letters (1), with the heap
// it holds after (mallinfo2).
// Instructions of one walk:
//   taskset -c 0 valgrind --tool=callgrind --toggle-collect='*measured_walk*'
//     ./long_doc_bench --benchmark_filter='IndexList/2000' --benchmark_min_time=1x
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "bench_memory.h"
#include "bench_page.h"
#include "compose/compose_cache.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/style_ops.h"
#include "doc/story_marks.h"
#include "doc/styles.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_insert.h"
#include "doc/text/story_ops.h"
#include "engine/engine.h"
#include "engine/missing_fonts.h"
#include "engine/runner.h"

namespace bench {
using namespace pm;

constexpr std::size_t kPages = 500;
constexpr std::size_t kHeadingsPerPage = 4;  // 2,000
constexpr std::size_t kMarkersPerPage = 6;   // 3,000

json::Value parsed(std::string_view text) { return *json::parse(text); }

struct LongDoc {
  Document doc;
  std::vector<Id> stories;  // one per page
};

// One frame per page holding four headings (two H1, two H2), each followed
// by a short paragraph; six index markers per page on eight topics.
LongDoc long_document(std::size_t pages = kPages) {
  NewDocumentOptions o = new_document_options_default();
  o.pages = pages;
  o.facingPages = false;
  LongDoc d{document_new(o), {}};
  for (std::string_view name : {"H1", "H2"}) {
    ParagraphStyle style;
    style.name = std::string(name);
    styles_mut(d.doc).paragraph.push_back(std::move(style));
  }
  const Page& first = d.doc.spreads.front()->pages.front();
  const Rect box{36, 36, first.width - 36, first.height - 36};
  for (std::size_t p = 0; p < pages; ++p) {
    std::string text;
    for (std::size_t h = 0; h < kHeadingsPerPage; ++h)
      text += "Heading " + std::to_string(p) + "." + std::to_string(h) + "\nA short paragraph under it.\n";
    text += "End of page.";
    const Id story =
        new_text_frame(d.doc, SpreadList::Doc, p, box, std::nullopt, text, para_format_default())->second;
    Story& s = *story_by_id_mut(d.doc, story);
    for (std::size_t h = 0; h < kHeadingsPerPage; ++h) s.paras.mut()[2 * h].style = h % 2 == 0 ? "H1" : "H2";
    for (std::size_t m = 0; m < kMarkersPerPage; ++m) {
      IndexRef ref;
      ref.topics = {"Topic " + std::to_string((p + m) % 8), "Sub " + std::to_string(m)};
      story_insert_index_marker(s, 10 * m, std::move(ref));
    }
    d.stories.push_back(story);
  }
  return d;
}

Engine engine_over(Document doc) {
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(std::move(doc)));
  return engine;
}

void run_or_fail(benchmark::State& state, Engine& engine, std::string_view id, std::string_view args) {
  if (auto r = run_command(engine, id, parsed(args)); !r)
    state.SkipWithError(fmt_command_error(r.error()).c_str());
}

void BM_TocUpdate500Pages(benchmark::State& state) {
  Engine engine = engine_over(long_document().doc);
  run_or_fail(state, engine, "toc.generate", R"({"styles":["H1","H2"],"page":1})");
  for (auto _ : state) run_or_fail(state, engine, "toc.update", "{}");
  state.counters["headings"] = static_cast<double>(kPages * kHeadingsPerPage);
}
BENCHMARK(BM_TocUpdate500Pages)->Unit(benchmark::kMillisecond);

void BM_IndexUpdate500Pages(benchmark::State& state) {
  Engine engine = engine_over(long_document().doc);
  run_or_fail(state, engine, "index.generate", R"({"page":1})");
  for (auto _ : state) run_or_fail(state, engine, "index.update", "{}");
  state.counters["markers"] = static_cast<double>(kPages * kMarkersPerPage);
}
BENCHMARK(BM_IndexUpdate500Pages)->Unit(benchmark::kMillisecond);

std::size_t walk(Engine& engine, bool index) {
  if (index) return run_command(engine, "index.list", json::Object{}).has_value() ? 1 : 0;
  return missing_font_warnings(*engine.active_slot()->document, *engine.cache).size();
}
// One measured walk (a function of its own for callgrind).
[[gnu::noinline]] std::size_t measured_walk(Engine& engine, bool index) { return walk(engine, index); }

void run_walk(benchmark::State& state, bool index) {
  const auto pages = static_cast<std::size_t>(state.range(0));
  LongDoc d = long_document(pages);
  for (ParagraphStyle& style : styles_mut(d.doc).paragraph)
    if (style.name == "H1") style.chars.fontFamily = "No Such Family";
  Engine engine = engine_over(std::move(d.doc));
  malloc_trim(0);
  const double rss0 = pm::bench::status_mb("VmRSS");
  const struct mallinfo2 heap0 = mallinfo2();
  std::size_t answer = walk(engine, index);  // fills the cache
  const struct mallinfo2 heap1 = mallinfo2();
  const double rss1 = pm::bench::status_mb("VmRSS");
  for (auto _ : state) answer = measured_walk(engine, index);
  if (answer == 0) state.SkipWithError("the walk answered nothing");
  state.counters["stories"] = static_cast<double>(pages);
  state.counters["cached"] = static_cast<double>(engine.cache->entry_count());
  // What the cache says it holds beside what the first walk, which filled
  // it, added to the heap and to the resident memory.
  state.counters["cache_estimate_MiB"] = static_cast<double>(engine.cache->entry_bytes()) / (1024.0 * 1024.0);
  state.counters["heap_growth_MiB"] = (static_cast<double>(heap1.uordblks + heap1.hblkhd) -
                                       static_cast<double>(heap0.uordblks + heap0.hblkhd)) /
                                      (1024.0 * 1024.0);
  state.counters["rss_growth_MiB"] = rss1 - rss0;
}
void BM_IndexList(benchmark::State& state) { run_walk(state, true); }
void BM_MissingFontWarnings(benchmark::State& state) { run_walk(state, false); }
BENCHMARK(BM_IndexList)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MissingFontWarnings)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

// Types one character at the end of the first page's story; with
// endnotes, 500 of them are spread over the pages' stories and gathered in
// the endnote story that every edit brings up to date. Counted alone with
// --toggle-collect='*measured_type*'.
[[gnu::noinline]] void measured_type(benchmark::State& state, Engine& engine) {
  run_or_fail(state, engine, "text.insert", R"({"text":"x"})");
}

void BM_TypeOneCharacter(benchmark::State& state) {
  const bool endnotes = state.range(0) != 0;
  LongDoc d = long_document();
  Engine engine = engine_over(std::move(d.doc));
  if (endnotes)
    for (std::size_t k = 0; k < 500; ++k) {
      engine.active_slot()->selection.text = TextSelection{std::nullopt, text_ref_story(d.stories[k]), 0, 0};
      run_or_fail(state, engine, "endnote.insert", R"({"text":"An endnote of a few words."})");
    }
  const Id story = d.stories.front();
  for (auto _ : state) {
    state.PauseTiming();
    const std::size_t end = engine.active_slot()->document->stories.at(story)->text.size();
    engine.active_slot()->selection.text = TextSelection{std::nullopt, text_ref_story(story), end, end};
    state.ResumeTiming();
    measured_type(state, engine);
  }
  state.counters["endnotes"] = endnotes ? 500 : 0;
}
BENCHMARK(BM_TypeOneCharacter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Compose10000Footnotes(benchmark::State& state) {
  Document doc = pm::bench::threaded_a4_pages(200);
  const Id story_id = doc.stories.begin()->first;
  {
    Story& story = *story_by_id_mut(doc, story_id);
    std::string text;
    for (int i = 0; i < 10000; ++i) text += "note\xEE\x80\x8A ";
    story_insert_text(story, 0, text);
  }
  doc.footnoteOptions.style = state.range(0) ? NumberStyle::LowerLetters : NumberStyle::Arabic;
  double heap_mb = 0;
  for (auto _ : state) {
    const std::size_t before = mallinfo2().uordblks;
    ComposeCache cache;
    const Shared<ComposedStory> composed = compose_story_cached(cache, doc, story_id);
    benchmark::DoNotOptimize(composed);
    heap_mb = static_cast<double>(mallinfo2().uordblks - before) / 1e6;
  }
  state.counters["heap_MB"] = heap_mb;
}
BENCHMARK(BM_Compose10000Footnotes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bench

BENCHMARK_MAIN();
