// spelling.check over one story of 1 MB of English: the word scan alone
// (suggestions off) and with suggestions for its 100 misspelt words.
#include <benchmark/benchmark.h>

#include "bench_text.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_new.h"
#include "doc/text/story_ops.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/runner.h"

namespace {
using namespace pm;

constexpr std::size_t kBytes = 1'000'000;

Engine& one_megabyte_story() {
  static Engine* engine = [] {
    NewDocumentOptions options;
    options.width = bench::kA4Width;
    options.height = bench::kA4Height;
    Document doc = document_new(options);
    std::string text = bench::body_text(kBytes);
    // A misspelt word every 10 kB.
    for (std::size_t at = 5'000; at < text.size(); at += 10'000) {
      const std::size_t word = text.find(' ', at) + 1;
      text.replace(word, 4, "qxzt");
    }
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

void run_check(benchmark::State& state, bool suggestions) {
  Engine& engine = one_megabyte_story();
  json::Object args;
  args.insert_or_assign("suggestions", json::Value(suggestions));
  const json::Value value(std::move(args));
  std::size_t findings = 0;
  for (auto _ : state) {
    auto r = run_command(engine, "spelling.check", value);
    if (!r) state.SkipWithError("spelling.check failed");
    findings = r ? r->as_array().size() : 0;
    benchmark::DoNotOptimize(findings);
  }
  if (findings == 0) state.SkipWithError("no English dictionary installed (hunspell-en-us)");
  state.counters["findings"] = static_cast<double>(findings);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kBytes));
}

void BM_SpellingCheckOneMegabyte(benchmark::State& state) { run_check(state, false); }
void BM_SpellingCheckOneMegabyteWithSuggestions(benchmark::State& state) { run_check(state, true); }

BENCHMARK(BM_SpellingCheckOneMegabyte)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpellingCheckOneMegabyteWithSuggestions)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
