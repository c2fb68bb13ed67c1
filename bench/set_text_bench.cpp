// `story.setText` of a story of N paragraphs, each holding one footnote,
// with the first footnote's mark moved to the last paragraph: the changed
// middle is the whole story, and every footnote keeps its own text. Then
// 100 keys typed before N hyperlinked words, which the links follow. The
// instructions of a command alone:
//   taskset -c 0 valgrind --tool=callgrind --toggle-collect='*handle_story_set_text*'
//     ./set_text_bench --benchmark_filter='BM_SetTextOneOfNMarksMoved/16000'

#include <benchmark/benchmark.h>

#include <string>

#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_new.h"
#include "doc/story_marks.h"
#include "doc/text/story_ops.h"
#include "engine/cmd/text/story.h"
#include "engine/engine.h"
#include "engine/runner.h"

namespace pm {
namespace {

std::string paragraphs(std::size_t n, std::size_t marked_from, bool mark_last) {
  const std::string mark = marker_text(kMarkFootnote);
  std::string text;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) text += '\n';
    text += "Paragraph " + std::to_string(i) + " holds plain words for the diff to walk over.";
    if (i >= marked_from) text += mark;
  }
  if (mark_last) text += mark;
  return text;
}

void BM_SetTextOneOfNMarksMoved(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  NewDocumentOptions o;
  Document doc = document_new(o);
  const auto made = new_text_frame(doc, SpreadList::Doc, 0, Rect{36, 36, 300, 300}, std::nullopt, "",
                                   para_format_default());
  if (!made) return state.SkipWithError("no frame");
  const Id story = made->second;
  if (!story_set_text(doc, story, paragraphs(n, 0, false))) return state.SkipWithError("no text");
  json::Object args;
  args.insert_or_assign("story", json::Value(story));
  args.insert_or_assign("text", json::Value(paragraphs(n, 1, true)));
  const json::Value moved(std::move(args));
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine = engine_new();
    add_document(engine, doc_slot_new(doc));
    state.ResumeTiming();
    auto r = run_command(engine, "story.setText", moved);
    if (!r) state.SkipWithError("story.setText failed");
    state.PauseTiming();
    engine = Engine();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SetTextOneOfNMarksMoved)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

// A key typed at the start of a story of N words, each under a hyperlink of
// its own: every link after the caret moves with the text.
void BM_TypeBeforeNHyperlinks(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  NewDocumentOptions o;
  Document doc = document_new(o);
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += "word" + std::to_string(i) + " ";
  const auto made = new_text_frame(doc, SpreadList::Doc, 0, Rect{36, 36, 300, 300}, std::nullopt, text,
                                   para_format_default());
  if (!made) return state.SkipWithError("no frame");
  const Id story = made->second;
  std::size_t at = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t end = text.find(' ', at);
    doc.hyperlinks.push_back(Hyperlink{++doc.nextId, "l" + std::to_string(i),
                                       HyperlinkSourceText{story, at, end}, DestUrl{"https://example.org/"}});
    at = end + 1;
  }
  json::Object select;
  select.insert_or_assign("story", json::Value(story));
  select.insert_or_assign("anchor", json::Value(std::uint64_t(0)));
  json::Object key;
  key.insert_or_assign("text", json::Value("x"));
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine = engine_new();
    add_document(engine, doc_slot_new(doc));
    (void)run_command(engine, "text.select", json::Value(select));
    state.ResumeTiming();
    for (int i = 0; i < 100; ++i)
      if (!run_command(engine, "text.insert", json::Value(key))) state.SkipWithError("text.insert failed");
    state.PauseTiming();
    engine = Engine();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TypeBeforeNHyperlinks)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
