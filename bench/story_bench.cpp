// Typing into a long story: single-character inserts into a 1 MB story with
// paragraphs, runs in several formats and a sprinkling of marks.

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "doc/story.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"

namespace pm {
namespace {

Story megabyte_story() {
  Story s = story_new(1);
  const std::string sentence = "The quick brown fox jumps over the lazy dog. ";
  std::string text;
  std::size_t n = 0;
  while (text.size() < (1u << 20)) {
    text += sentence;
    if (++n % 10 == 0) text += marker_text(kMarkXref);
    if (n % 12 == 0) text += '\n';
  }
  story_insert_text(s, 0, text);
  // A run in another format every 500 bytes or so.
  for (std::size_t at = 0; at + 250 < s.text.size(); at += 500) {
    const std::size_t a = story_round_offset(s, at), b = story_round_offset(s, at + 250);
    story_split_run_at(s, a);
    story_split_run_at(s, b);
    std::uint64_t start = 0;
    for (CharRun& r : s.chars.mut()) {
      if (start >= a && start + r.len <= b) r.format.style = "Emphasis";
      start += r.len;
    }
  }
  story_merge_runs(s);
  return s;
}

void BM_SingleCharInserts(benchmark::State& state) {
  const Story base = megabyte_story();
  for (auto _ : state) {
    state.PauseTiming();
    Story s = base;
    std::mt19937 rng(7);
    state.ResumeTiming();
    for (int i = 0; i < 100000; ++i) {
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, s.text.size())(rng);
      story_insert_text(s, at, "x");
    }
    benchmark::DoNotOptimize(s.text.data());
  }
  state.counters["runs"] = static_cast<double>(base.chars.size());
  state.counters["paragraphs"] = static_cast<double>(base.paras.size());
}
BENCHMARK(BM_SingleCharInserts)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
