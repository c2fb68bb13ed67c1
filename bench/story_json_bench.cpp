// Reading and writing one story of about 2 MB of text in 10,000 runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "doc/story.h"

namespace {
using namespace pm;

Story big_story() {
  Story s;
  s.id = 1;
  s.frames = {2};
  const std::string words =
      "The quick brown fox jumps over the lazy dog, and then it naps in the afternoon sun. ";
  for (int i = 0; i < 10000; ++i) {
    // 200 bytes per run; every fifth run ends a paragraph.
    std::string piece = (words + words + words).substr(0, 195) + (i % 5 == 4 ? "end.\n" : "more ");
    if (i % 50 == 0) piece.replace(0, 3, "\uE00B");  // a text anchor, in place of "The"
    CharRun run;
    run.len = piece.size();
    if (i % 2) {
      run.format.style = "Emphasis";
      run.format.over.size = 10.5 + i % 7;
      run.format.over.fill = "Red";
      run.format.over.kerning = KerningManual{-10};
    }
    s.text += piece;
    s.chars.push_back(std::move(run));
    if (i % 50 == 0) s.anchors.push_back(share(TextAnchor{(Id{1} << 24) + s.anchors.size() + 1, "Anchor"}));
  }
  const std::size_t paragraphs = static_cast<std::size_t>(std::count(s.text.begin(), s.text.end(), '\n')) + 1;
  for (std::size_t p = 0; p < paragraphs; ++p) {
    ParaFormat f;
    if (p % 3 == 0) f.para.spaceAfter = 6;
    s.paras.push_back(std::move(f));
  }
  return s;
}

const std::string& story_text() {
  static const std::string text = json::to_text(big_story());
  return text;
}

void BM_ReadStory(benchmark::State& state) {
  const std::string& text = story_text();
  for (auto _ : state) {
    auto s = json::read_text<Story>(text);
    if (!s) state.SkipWithError(s.error().message.c_str());
    benchmark::DoNotOptimize(s);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadStory)->Unit(benchmark::kMillisecond);

void BM_WriteStory(benchmark::State& state) {
  const Story s = big_story();
  for (auto _ : state) {
    std::string out = json::to_text(s);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * story_text().size()));
}
BENCHMARK(BM_WriteStory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
