// What the readers' bounds cost, against what our writers write.
//
// The paragraph check: a story of N paragraphs in the smallest form our
// writer of each format writes (IDML: carriage returns, one "<Br/>" each;
// RTF and tagged text: empty paragraphs), written once, read back each
// iteration, N = 12,500 / 50,000 / 200,000 / 800,000 (past 200,000 main
// before refused it: its time there is the refusal). `paragraphs` is what
// was read, 0 for a refusal.
//
// The edit's check of records' texts: a swatch made among N swatches, a
// condition made beside N swatches and a letter typed in a document of N
// swatches, N = 1,600 / 6,400 / 25,600 / 102,400.
//
// Peak memory is the process's (`peak_MB`): run one size at a time. Their
// instructions, the measured call alone, one core:
//   taskset -c 0 valgrind --tool=callgrind --toggle-collect='*measured_*'
//     ./reader_bounds_bench --benchmark_filter='BM_ReadWrittenRtf/200000'
// and beside it the same of main before.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "base/strings.h"
#include "bench_memory.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_new.h"
#include "doc/text/story_ops.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "idml/export/idml_export.h"
#include "idml/import/idml_import.h"
#include "textimport/export/text_export.h"
#include "textimport/rtf/rtf_import.h"
#include "textimport/tagged/tagged_text.h"

namespace pm {
namespace {

Document holding(std::string_view text, Id* story, Id* frame = nullptr) {
  NewDocumentOptions o;
  o.pages = 1;
  Document doc = document_new(o);
  const auto made =
      new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 500, 700}, std::nullopt, text, para_format_default());
  if (!made) std::abort();
  *story = made->second;
  if (frame) *frame = made->first;
  return doc;
}

// A letter, then `n` of `c`: the tagged reader takes the line ends before
// the first text for its header's.
std::string repeated(char c, std::size_t n) { return "p" + std::string(n, c); }

std::uint64_t paragraphs_of(const std::string& text) {
  return static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

__attribute__((noinline)) std::uint64_t measured_idml(const std::string& bytes) {
  auto doc = import_idml(bytes, nullptr);
  if (!doc) return 0;
  std::uint64_t most = 0;
  for (const auto& [id, story] : doc->stories) most = std::max(most, paragraphs_of(story->text));
  return most;
}

__attribute__((noinline)) std::uint64_t measured_rtf(const std::string& bytes) {
  auto text = import_rtf(bytes);
  return text ? paragraphs_of(text->story.text) : 0;
}

__attribute__((noinline)) std::uint64_t measured_tagged(const std::string& bytes) {
  auto text = import_tagged_text(bytes);
  return text ? paragraphs_of(text->story.text) : 0;
}

template <class Read>
void read_each(benchmark::State& state, const std::string& bytes, const Read& read) {
  std::uint64_t paragraphs = 0;
  for (auto _ : state) {
    paragraphs = read(bytes);
    benchmark::DoNotOptimize(paragraphs);
  }
  state.counters["paragraphs"] = static_cast<double>(paragraphs);
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.counters["peak_MB"] = bench::status_mb("VmHWM");
}

// One story of N paragraphs of nothing but `separator`, written by
// `write`, then read back by `read` three times.
template <class Write, class Read>
void read_written(benchmark::State& state, char separator, const Write& write, const Read& read) {
  Id story = 0;
  const Document doc = holding(repeated(separator, static_cast<std::size_t>(state.range(0)) - 1), &story);
  auto bytes = write(doc, story);
  if (!bytes) return state.SkipWithError(bytes.error().message.c_str());
  read_each(state, *bytes, read);
}

void four_paragraph_counts(benchmark::internal::Benchmark* b) {
  b->Arg(12'500)->Arg(50'000)->Arg(200'000)->Arg(800'000)->Unit(benchmark::kMillisecond)->Iterations(3);
}

void BM_ReadWrittenIdml(benchmark::State& state) {
  read_written(
      state, '\r', [](const Document& doc, Id) { return export_idml(share(doc), false); }, measured_idml);
}
BENCHMARK(BM_ReadWrittenIdml)->Apply(four_paragraph_counts);

void BM_ReadWrittenRtf(benchmark::State& state) {
  read_written(
      state, '\n', [](const Document& doc, Id story) { return export_rtf(doc, *doc.stories.at(story)); },
      measured_rtf);
}
BENCHMARK(BM_ReadWrittenRtf)->Apply(four_paragraph_counts);

void BM_ReadWrittenTagged(benchmark::State& state) {
  read_written(
      state, '\n',
      [](const Document& doc, Id story) { return export_tagged_text(doc, *doc.stories.at(story)); },
      measured_tagged);
}
BENCHMARK(BM_ReadWrittenTagged)->Apply(four_paragraph_counts);

__attribute__((noinline)) CommandResult measured_command(Engine& engine, std::string_view id,
                                                         json::Value args) {
  return run_command(engine, id, std::move(args));
}

struct Among {
  Engine engine;
  Id frame = 0;
  Id story = 0;
};

Among among_swatches(std::size_t n) {
  Id story = 0, frame = 0;
  Document doc = holding("some words", &story, &frame);
  for (std::size_t i = 0; i < n; ++i)
    doc.swatches.push_back(Swatch{cat("Swatch ", i), SwatchColor{Color{Rgb{0.5f, 0, 0}}, ColorType::Process},
                                  false, true, false});
  Among out{engine_new(), frame, story};
  add_document(out.engine, doc_slot_new(doc));
  TextSelection caret;
  caret.ref.story = story;
  caret.frame = frame;
  caret.anchor = caret.focus = 4;
  out.engine.active_slot()->selection.text = caret;
  return out;
}

json::Value object_of(std::initializer_list<std::pair<const char*, json::Value>> members) {
  json::Object o;
  for (const auto& [k, v] : members) o.insert_or_assign(k, v);
  return json::Value(std::move(o));
}

// The command on the same document each time, its undo history cleared.
void run_each(benchmark::State& state, Among& among, std::string_view id, const json::Value& args) {
  const Shared<Document> before = among.engine.active_slot()->document;
  (void)run_command(among.engine, id, args);
  among.engine.active_slot()->document = before;
  among.engine.active_slot()->undo.clear();
  for (auto _ : state) {
    auto r = measured_command(among.engine, id, args);
    if (!r) state.SkipWithError(fmt_command_error(r.error()).c_str());
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    among.engine.active_slot()->document = before;
    among.engine.active_slot()->undo.clear();
    state.ResumeTiming();
  }
  state.counters["peak_MB"] = bench::status_mb("VmHWM");
}

void four_record_counts(benchmark::internal::Benchmark* b) {
  b->Arg(1'600)->Arg(6'400)->Arg(25'600)->Arg(102'400)->Unit(benchmark::kMicrosecond);
}

void BM_SwatchMadeAmong(benchmark::State& state) {
  Among among = among_swatches(static_cast<std::size_t>(state.range(0)));
  run_each(state, among, "swatch.create",
           object_of({{"name", json::Value("New swatch")}, {"color", json::Value("red")}}));
}
BENCHMARK(BM_SwatchMadeAmong)->Apply(four_record_counts);

void BM_ConditionMadeBesideSwatches(benchmark::State& state) {
  Among among = among_swatches(static_cast<std::size_t>(state.range(0)));
  run_each(state, among, "condition.new", object_of({{"name", json::Value("New condition")}}));
}
BENCHMARK(BM_ConditionMadeBesideSwatches)->Apply(four_record_counts);

void BM_LetterTypedBesideSwatches(benchmark::State& state) {
  Among among = among_swatches(static_cast<std::size_t>(state.range(0)));
  run_each(state, among, "text.insert", object_of({{"text", json::Value("x")}}));
}
BENCHMARK(BM_LetterTypedBesideSwatches)->Apply(four_record_counts);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
