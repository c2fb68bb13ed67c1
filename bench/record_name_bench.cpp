// Commands that name a record, by the name the document gives it, among N
// records of that kind (1,000 and 100,000; the fill also at 100 and
// 10,000): the fill and the stroke by the last swatch's name, the frame they
// paint named; the paragraph style applied to the frame's story; the
// condition applied to its first word; the last swatch deleted. A name is
// looked up once, by the handler; the rest is the edit. Their instructions,
// the outer command alone:
//   taskset -c 0 valgrind --tool=callgrind --toggle-collect='*measured_command*'
//     ./record_name_bench --benchmark_filter='BM_FillBySwatchName/100000'
// and beside it the same of main before.

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "base/strings.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_new.h"
#include "doc/text/story_ops.h"
#include "engine/engine.h"
#include "engine/runner.h"

namespace pm {
namespace {

// The outer call, which callgrind collects (the toggle switches at each
// entry, so it names a function no command calls itself).
__attribute__((noinline)) CommandResult measured_command(Engine& engine, std::string_view id,
                                                         json::Value args) {
  return run_command(engine, id, std::move(args));
}

struct Named {
  Engine engine;
  Id frame = 0;
  Id story = 0;
};

// One frame of text in a document holding `n` records made by `add`.
Named named_among(std::size_t n, const std::function<void(Document&, std::size_t)>& add) {
  NewDocumentOptions o;
  o.pages = 1;
  Document doc = document_new(o);
  const auto made = new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 500, 700}, std::nullopt, "some words",
                                   para_format_default());
  if (!made) std::abort();
  for (std::size_t i = 0; i < n; ++i) add(doc, i);
  Named out{engine_new(), made->first, made->second};
  add_document(out.engine, doc_slot_new(doc));
  return out;
}

void add_swatch(Document& doc, std::size_t i) {
  doc.swatches.push_back(
      Swatch{cat("Swatch ", i), SwatchColor{Color{Rgb{0.5f, 0, 0}}, ColorType::Process}, false, true, false});
}

void add_paragraph_style(Document& doc, std::size_t i) {
  ParagraphStyle style;
  style.name = cat("Style ", i);
  styles_mut(doc).paragraph.push_back(std::move(style));
}

void add_condition(Document& doc, std::size_t i) { doc.conditions.push_back(Condition{cat("Cond ", i)}); }

// The command, its arguments made afresh each time; the document and its
// undo history put back between runs, so that each runs on the same.
void run_each(benchmark::State& state, Named& named, std::string_view id,
              const std::function<json::Value()>& args) {
  const Shared<Document> before = named.engine.active_slot()->document;
  // Once before: the first command builds the process-wide tables.
  (void)run_command(named.engine, id, args());
  named.engine.active_slot()->document = before;
  named.engine.active_slot()->undo.clear();
  for (auto _ : state) {
    auto r = measured_command(named.engine, id, args());
    if (!r) state.SkipWithError(fmt_command_error(r.error()).c_str());
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    named.engine.active_slot()->document = before;
    named.engine.active_slot()->undo.clear();
    state.ResumeTiming();
  }
}

json::Value name_and_frame(const char* key, const std::string& name, Id frame) {
  json::Object args;
  args.insert_or_assign(key, json::Value(name));
  args.insert_or_assign("ids", json::Value(json::Array{json::Value(frame)}));
  return json::Value(std::move(args));
}

json::Value name_only(const std::string& name) {
  json::Object args;
  args.insert_or_assign("name", json::Value(name));
  return json::Value(std::move(args));
}

void BM_FillBySwatchName(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  Named named = named_among(n, add_swatch);
  const std::string last = cat("Swatch ", n - 1);
  run_each(state, named, "object.fill", [&] { return name_and_frame("swatch", last, named.frame); });
}
BENCHMARK(BM_FillBySwatchName)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_StrokeBySwatchName(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  Named named = named_among(n, add_swatch);
  const std::string last = cat("Swatch ", n - 1);
  run_each(state, named, "object.stroke", [&] { return name_and_frame("swatch", last, named.frame); });
}
BENCHMARK(BM_StrokeBySwatchName)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_DeleteSwatchByName(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  Named named = named_among(n, add_swatch);
  const std::string last = cat("Swatch ", n - 1);
  run_each(state, named, "swatch.delete", [&] { return name_only(last); });
}
BENCHMARK(BM_DeleteSwatchByName)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_ApplyParagraphStyleByName(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  Named named = named_among(n, add_paragraph_style);
  named.engine.active_slot()->selection.items = {named.frame};
  const std::string last = cat("Style ", n - 1);
  run_each(state, named, "style.paragraph.apply", [&] { return name_only(last); });
}
BENCHMARK(BM_ApplyParagraphStyleByName)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_ApplyConditionByName(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  Named named = named_among(n, add_condition);
  TextSelection text;
  text.frame = named.frame;
  text.ref = text_ref_story(named.story);
  text.focus = 4;
  named.engine.active_slot()->selection.text = text;
  const std::string last = cat("Cond ", n - 1);
  run_each(state, named, "condition.apply", [&] { return name_only(last); });
}
BENCHMARK(BM_ApplyConditionByName)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
