// find.find over one story of 10 MB: a literal word that occurs rarely, a
// GREP pattern that must test every word, and a case-insensitive search
// that stops at the 10,000-match cap. Then find.change changing every match
// of a literal "e" into "E" (about 70,000 matches per MB) and every
// character into two by the GREP pattern "." (a million matches per MB),
// over 10 and 20 MB: twice the text should take about twice the time.
#include <benchmark/benchmark.h>

#include <map>

#include "base/json/writer.h"
#include "bench_text.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_new.h"
#include "doc/text/story_ops.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/runner.h"

namespace {
using namespace pm;

Engine& ten_megabyte_story() {
  static Engine* engine = [] {
    NewDocumentOptions options;
    options.width = bench::kA4Width;
    options.height = bench::kA4Height;
    Document doc = document_new(options);
    std::string text = bench::body_text(10'000'000);
    // A rare word every 100 kB.
    for (std::size_t at = 50'000; at < text.size(); at += 100'000) text.replace(at, 6, "needle");
    auto made = new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 500, 800}, std::nullopt, text,
                               para_format_default());
    if (!made) std::abort();
    auto* e = new Engine(engine_new());
    e->commands = command_registry();
    add_document(*e, doc_slot_new(std::move(doc)));
    return e;
  }();
  return *engine;
}

void run_find(benchmark::State& state, json::Value args) {
  Engine& engine = ten_megabyte_story();
  std::size_t matches = 0;
  for (auto _ : state) {
    auto r = run_command(engine, "find.find", args);
    if (!r) state.SkipWithError("find failed");
    matches = r ? r->as_array().size() : 0;
    benchmark::DoNotOptimize(matches);
  }
  state.counters["matches"] = static_cast<double>(matches);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 10'000'000);
}

json::Value args(std::initializer_list<std::pair<const char*, json::Value>> members) {
  json::Object o;
  for (const auto& [k, v] : members) o.insert_or_assign(k, v);
  return json::Value(std::move(o));
}

void BM_FindLiteralRare(benchmark::State& state) { run_find(state, args({{"find", "needle"}})); }
void BM_FindGrepEveryWord(benchmark::State& state) {
  run_find(state, args({{"find", "\\bthr\\w+ed\\s+sto\\w*needle"}, {"grep", true}}));
}
void BM_FindCappedAtTenThousand(benchmark::State& state) { run_find(state, args({{"find", "FRAME"}})); }

// A document with one story of `bytes` of body text, for change-all: each
// run starts from this same document.
Engine& change_engine(std::size_t bytes) {
  static std::map<std::size_t, Engine*> engines;
  Engine*& engine = engines[bytes];
  if (!engine) {
    NewDocumentOptions options;
    options.width = bench::kA4Width;
    options.height = bench::kA4Height;
    Document doc = document_new(options);
    auto made = new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 500, 800}, std::nullopt,
                               bench::body_text(bytes), para_format_default());
    if (!made) std::abort();
    engine = new Engine(engine_new());
    engine->commands = command_registry();
    add_document(*engine, doc_slot_new(std::move(doc)));
  }
  return *engine;
}

void run_change(benchmark::State& state, const json::Value& args) {
  const auto bytes = static_cast<std::size_t>(state.range(0)) * 1'000'000;
  Engine& engine = change_engine(bytes);
  DocSlot& slot = *engine.active_slot();
  const Shared<Document> original = slot.document;
  std::uint64_t count = 0;
  for (auto _ : state) {
    auto r = run_command(engine, "find.change", args);
    if (!r) state.SkipWithError("find.change failed");
    count = r ? r->find("count")->as_u64() : 0;
    state.PauseTiming();
    slot.document = original;
    slot.undo.clear();
    state.ResumeTiming();
  }
  state.counters["matches"] = static_cast<double>(count);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_ChangeAllLiteral(benchmark::State& state) {
  run_change(state, args({{"find", "e"}, {"change", "E"}, {"caseSensitive", true}}));
}
void BM_ChangeAllGrepEveryCharacter(benchmark::State& state) {
  run_change(state, args({{"find", "."}, {"change", "xy"}, {"grep", true}}));
}

// The GREP `^(\w+\s?)*$` over `megabytes` of text: paragraphs of words
// alone (every paragraph matches) or prose with full stops and commas
// (every paragraph fails, after trying exponentially many splits).
Engine& grep_engine(std::size_t megabytes, bool prose) {
  static std::map<std::pair<std::size_t, bool>, Engine*> engines;
  Engine*& engine = engines[{megabytes, prose}];
  if (!engine) {
    NewDocumentOptions options;
    options.width = bench::kA4Width;
    options.height = bench::kA4Height;
    Document doc = document_new(options);
    const std::size_t bytes = megabytes * 1'000'000;
    auto made =
        new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 500, 800}, std::nullopt,
                       prose ? bench::prose_text(bytes) : bench::body_text(bytes), para_format_default());
    if (!made) std::abort();
    engine = new Engine(engine_new());
    engine->commands = command_registry();
    add_document(*engine, doc_slot_new(std::move(doc)));
  }
  return *engine;
}

__attribute__((noinline)) CommandResult measured_grep(Engine& engine, std::string_view id,
                                                      const json::Value& a) {
  return run_command(engine, id, a);
}

void run_grep(benchmark::State& state, std::string_view id, bool prose, const char* pattern) {
  const auto megabytes = static_cast<std::size_t>(state.range(0));
  Engine& engine = grep_engine(megabytes, prose);
  DocSlot& slot = *engine.active_slot();
  const Shared<Document> original = slot.document;
  json::Value a = args({{"find", pattern}, {"change", "x"}, {"grep", true}});
  std::string answer;
  for (auto _ : state) {
    auto r = measured_grep(engine, id, a);
    answer = r ? (r->is_array() ? std::to_string(r->as_array().size()) : json::to_compact(*r))
               : fmt_command_error(r.error());
    state.PauseTiming();
    slot.document = original;
    slot.undo.clear();
    state.ResumeTiming();
  }
  state.SetLabel(answer.substr(0, 90));
}
constexpr const char* kNested = "^(\\w+\\s?)*$";
// From every word, a lookahead that reads to the story's end: PCRE2's limit
// restarts at each start position, so on its own it let this run for hours.
constexpr const char* kLookahead = "\\w(?=[\\s\\S]*(?:@|#))";
void BM_GrepWordsFind(benchmark::State& state) { run_grep(state, "find.find", false, kNested); }
void BM_GrepWordsChange(benchmark::State& state) { run_grep(state, "find.change", false, kNested); }
void BM_GrepProseFind(benchmark::State& state) { run_grep(state, "find.find", true, kNested); }
void BM_GrepProseChange(benchmark::State& state) { run_grep(state, "find.change", true, kNested); }
void BM_GrepLookaheadFind(benchmark::State& state) { run_grep(state, "find.find", true, kLookahead); }
BENCHMARK(BM_GrepWordsFind)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrepWordsChange)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrepProseFind)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrepProseChange)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrepLookaheadFind)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_FindLiteralRare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindGrepEveryWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindCappedAtTenThousand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeAllLiteral)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeAllGrepEveryCharacter)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
