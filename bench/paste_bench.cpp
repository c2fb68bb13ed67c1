// Pasting formatted text into existing text through the commands the window
// runs: a story of N alternating bold and plain runs copied whole and pasted
// at its start (edit.paste), a tagged text file of N such runs placed at the
// caret at the start of a story of the same text (file.place), and all but
// the first word of such a story dragged to its start (text.release, moved),
// and a story of N anchors, each with a cross-reference to it, copied whole
// and pasted at its start (edit.paste).
// Each should grow with N, not N². Instructions of one paste:
//   taskset -c 0 valgrind --tool=callgrind --toggle-collect='*handle_edit_paste*'
//     ./paste_bench --benchmark_filter='BM_PasteFormattedRunsAtStart/16000'
// (file.place: '*place_imported_text*'; the drag: '*handle_text_release*').

#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include "base/base64.h"
#include "base/strings.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/story.h"
#include "doc/text/story_ops.h"
#include "engine/command_error.h"
#include "engine/engine.h"
#include "engine/runner.h"

namespace pm {
namespace {

json::Value object_of(std::initializer_list<std::pair<const char*, json::Value>> members) {
  json::Object o;
  for (const auto& [k, v] : members) o.insert_or_assign(k, v);
  return json::Value(std::move(o));
}

// The words of the story: a line feed after every 40th, so that it has
// paragraphs too.
std::string run_word(std::size_t i) { return "word" + std::to_string(i % 100) + (i % 40 == 39 ? "\n" : " "); }

struct RunStory {
  Engine engine;
  Id frame = 0, story = 0;
  std::size_t bytes = 0;
};

// One A4 page whose frame holds a story of `runs` runs, bold and plain by
// turns.
// One A4 page whose frame holds `text`, made into `doc` for the caller to
// finish.
RunStory page_story(Document& doc, const std::string& text) {
  NewDocumentOptions o;
  o.width = 595.276;
  o.height = 841.89;
  o.pages = 1;
  doc = document_new(o);
  auto made =
      new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 559, 805}, std::nullopt, text, para_format_default());
  RunStory out{engine_new()};
  if (!made) return out;
  out.frame = made->first;
  out.story = made->second;
  out.bytes = text.size();
  return out;
}

RunStory run_story(std::size_t runs) {
  std::string text;
  for (std::size_t i = 0; i < runs; ++i) text += run_word(i);
  Document doc;
  RunStory out = page_story(doc, text);
  if (!out.story) return out;
  Story& story = *story_by_id_mut(doc, out.story);
  CowVector<CharRun> chars;
  for (std::size_t i = 0; i < runs; ++i) {
    CharRun run{run_word(i).size(), char_format_default()};
    if (i % 2 == 0) run.format.over.fontStyle = "Bold";
    chars.push_back(std::move(run));
  }
  story.chars = std::move(chars);
  add_document(out.engine, doc_slot_new(std::move(doc)));
  return out;
}

void select(RunStory& s, std::size_t anchor, std::size_t focus) {
  (void)run_command(s.engine, "text.select",
                    object_of({{"story", json::Value(s.story)},
                               {"anchor", json::Value(static_cast<std::uint64_t>(anchor))},
                               {"focus", json::Value(static_cast<std::uint64_t>(focus))}}));
}

// The whole story copied, then pasted at its start at each run.
void paste_whole_story_at_start(benchmark::State& state, RunStory& s) {
  select(s, 0, s.bytes);
  (void)run_command(s.engine, "edit.copy", json::Value());
  select(s, 0, 0);
  for (auto _ : state) {
    auto r = run_command(s.engine, "edit.paste", json::Value());
    if (!r) state.SkipWithError(fmt_command_error(r.error()).c_str());
    benchmark::DoNotOptimize(r);
  }
}

void BM_PasteFormattedRunsAtStart(benchmark::State& state) {
  RunStory s = run_story(static_cast<std::size_t>(state.range(0)));
  paste_whole_story_at_start(state, s);
}
BENCHMARK(BM_PasteFormattedRunsAtStart)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PlaceFormattedTextAtCaret(benchmark::State& state) {
  const auto runs = static_cast<std::size_t>(state.range(0));
  std::string tagged = "<ASCII-WIN>\r\n<Version:7>\r\n";
  for (std::size_t i = 0; i < runs; ++i) {
    std::string word = run_word(i);
    if (word.back() == '\n') word.back() = '\r';
    tagged += (i % 2 == 0 ? "<cTypeface:Bold>" : "<cTypeface:>") + word;
  }
  const std::string bytes = base64_encode(tagged);
  RunStory s = run_story(runs);
  select(s, 0, 0);
  for (auto _ : state) {
    auto r = run_command(s.engine, "file.place",
                         object_of({{"base64", json::Value(bytes)}, {"name", json::Value("runs.txt")}}));
    if (!r) state.SkipWithError(fmt_command_error(r.error()).c_str());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_PlaceFormattedTextAtCaret)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DragRunsToStart(benchmark::State& state) {
  RunStory s = run_story(static_cast<std::size_t>(state.range(0)));
  // All but the first word, dropped at the frame's top left corner: before
  // the first character.
  select(s, run_word(0).size(), s.bytes);
  const Document& doc = *s.engine.active_slot()->document;
  const Point corner = text_frame_content_box(doc, *item_by_id(doc, s.frame)).apply({0.5, 2});
  json::Array point;
  point.push_back(json::Value(corner.x));
  point.push_back(json::Value(corner.y));
  const json::Value drop = object_of({{"frame", json::Value(s.frame)},
                                      {"point", json::Value(std::move(point))},
                                      {"moved", json::Value(true)}});
  for (auto _ : state) {
    s.engine.text_press_pending = true;  // as a press inside the selection leaves it
    auto r = run_command(s.engine, "text.release", drop);
    if (!r) state.SkipWithError(fmt_command_error(r.error()).c_str());
    if (r && r->is_null()) state.SkipWithError("nothing dropped");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_DragRunsToStart)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

// One page whose story holds `n` anchors, each followed by a
// cross-reference to it: the paste renumbers every anchor and lets each
// cross-reference follow its own.
RunStory anchor_story(std::size_t n) {
  const std::string anchor = marker_text(kMarkAnchor), xref = marker_text(kMarkXref);
  std::string text;
  for (std::size_t i = 0; i < n; ++i)
    text += cat("target", i % 100, anchor, " see ", xref, i % 40 == 39 ? "\n" : " ");
  Document doc;
  RunStory out = page_story(doc, text);
  if (!out.story) return out;
  Story& story = *story_by_id_mut(doc, out.story);
  story.anchors.clear();
  story.xrefs.clear();
  const Id first = next_text_anchor_id(story);
  for (std::size_t i = 0; i < n; ++i) {
    const Id id = first + i;
    story.anchors.push_back(share(TextAnchor{id, text_anchor_name(id)}));
    story.xrefs.push_back(share(CrossRef{id, ""}));
  }
  add_document(out.engine, doc_slot_new(std::move(doc)));
  return out;
}

void BM_PasteAnchorsAndCrossReferences(benchmark::State& state) {
  RunStory s = anchor_story(static_cast<std::size_t>(state.range(0)));
  paste_whole_story_at_start(state, s);
  state.counters["anchors"] =
      static_cast<double>(story_by_id(*s.engine.active_slot()->document, s.story)->anchors.size());
}
BENCHMARK(BM_PasteAnchorsAndCrossReferences)
    ->Arg(2000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
