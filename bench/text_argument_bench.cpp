// One long argument through the command runner: `text.insert` of a text of
// 256 KiB and 1 MiB into an empty frame, ASCII (argument 0) and two-byte
// UTF-8 (argument 1), as a script or a paste sends it. What the runner does
// with the argument before and after the handler (the mending of outside
// text, the answer) is what this measures beside the edit itself. Its
// instructions:
//   taskset -c 0 valgrind --tool=callgrind --toggle-collect='*run_command*'
//     ./text_argument_bench --benchmark_filter='BM_InsertLongArgument/1048576/1'

#include <benchmark/benchmark.h>

#include <string>

#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/text/story_ops.h"
#include "engine/engine.h"
#include "engine/runner.h"

namespace pm {
namespace {

// "é" is two bytes; "e" one: the same length either way.
std::string long_text(std::size_t bytes, bool two_byte) {
  const std::string word = two_byte ? "\u00e9\u00e8\u00ea\u00eb " : "eeeeeeee ";
  std::string out;
  out.reserve(bytes + word.size());
  while (out.size() + word.size() <= bytes) out += word;
  out.append(bytes - out.size(), 'a');
  return out;
}

void BM_InsertLongArgument(benchmark::State& state) {
  const std::string text = long_text(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
  NewDocumentOptions o;
  o.pages = 1;
  Document doc = document_new(o);
  const auto made =
      new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 500, 700}, std::nullopt, "", para_format_default());
  if (!made) {
    state.SkipWithError("no frame");
    return;
  }
  const Id story = made->second;
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine = engine_new();
    add_document(engine, doc_slot_new(doc));
    json::Object place;
    place.insert_or_assign("story", json::Value(story));
    place.insert_or_assign("anchor", json::Value(std::uint64_t{0}));
    (void)run_command(engine, "text.select", json::Value(std::move(place)));
    json::Object args;
    args.insert_or_assign("text", json::Value(text));
    json::Value value(std::move(args));
    state.ResumeTiming();
    auto r = run_command(engine, "text.insert", std::move(value));
    if (!r) state.SkipWithError("text.insert failed");
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    engine = Engine{};
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_InsertLongArgument)
    ->ArgsProduct({{256 << 10, 1 << 20}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// The story's own text set again: N paragraphs, each holding a footnote's
// mark, the first mark moved to the end. What the check for marks with no
// record behind them costs is its share of the command:
//   taskset -c 0 valgrind --tool=callgrind --toggle-collect='*run_command*'
//     ./text_argument_bench --benchmark_filter='BM_SetStoryTextWithMarks/16000'
void BM_SetStoryTextWithMarks(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  NewDocumentOptions o;
  o.pages = 1;
  Document doc = document_new(o);
  const std::string mark = "\xEE\x80\x8A";  // a footnote's
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += "Paragraph holds plain words" + mark + ".\n";
  const auto made =
      new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 500, 700}, std::nullopt, text, para_format_default());
  if (!made) {
    state.SkipWithError("no frame");
    return;
  }
  const Id story = made->second;
  story_sync_footnotes(*story_by_id_mut(doc, story));
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(std::move(doc)));
  std::string moved = text;
  moved.erase(moved.find(mark), mark.size());
  moved.insert(moved.size() - 1, mark);
  const Shared<Document> start = engine.active_slot()->document;
  for (auto _ : state) {
    state.PauseTiming();
    engine.active_slot()->document = start;
    json::Object args;
    args.insert_or_assign("story", json::Value(story));
    args.insert_or_assign("text", json::Value(moved));
    json::Value value(std::move(args));
    state.ResumeTiming();
    auto r = run_command(engine, "story.setText", std::move(value));
    if (!r) state.SkipWithError("story.setText failed");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_SetStoryTextWithMarks)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
