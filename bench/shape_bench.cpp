// Shaping speed: 64 kB of English through run shaping, with the shared word
// cache emptied before every pass (cold) and kept filled (warm).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "compose/features.h"
#include "compose/run_shape.h"

namespace {

constexpr std::size_t kTextBytes = 64 * 1024;

// Made-up English prose from common words with a fixed generator, so every
// run shapes the same text.
std::string english_text() {
  static const char* words[] = {
      // clang-format off
      "the",      "of",        "and",      "to",        "in",       "a",          "is",       "that",
      "for",      "it",        "as",       "was",       "with",     "be",         "by",       "on",
      "not",      "he",        "this",     "are",       "or",       "his",        "from",     "at",
      "which",    "but",       "have",     "an",        "had",      "they",       "you",      "were",
      "their",    "one",       "all",      "we",        "can",      "her",        "has",      "there",
      "been",     "if",        "more",     "when",      "will",     "would",      "who",      "so",
      "printing", "page",      "layout",   "typeface",  "paragraph", "composition", "margin",  "column",
      "justified", "hyphen",   "spacing",  "character", "language", "document",   "editor",   "chapter",
      "history",  "government", "national", "different", "between", "important",  "following", "without",
      "because",  "through",   "something", "themselves", "everything", "afternoon", "beautiful", "knowledge"};
  // clang-format on
  constexpr std::size_t n = sizeof(words) / sizeof(words[0]);
  std::string text;
  text.reserve(kTextBytes + 32);
  std::uint32_t state = 12345;
  bool sentence_start = true;
  while (text.size() < kTextBytes) {
    state = state * 1664525u + 1013904223u;
    std::string w = words[(state >> 8) % n];
    if (sentence_start) w[0] = char(w[0] - 'a' + 'A');
    text += w;
    sentence_start = false;
    std::uint32_t r = (state >> 20) % 16;
    if (r == 0) {
      text += ". ";
      sentence_start = true;
    } else if (r == 1) {
      text += ", ";
    } else {
      text += ' ';
    }
  }
  text.resize(kTextBytes);
  return text;
}

struct Setup {
  std::unique_ptr<pm::FontCatalogue> catalogue = pm::build_font_catalogue({});
  pm::FontSet fonts{catalogue.get(), nullptr};
  pm::Styles styles;
  pm::Story story;
  pm::CharProps para;
  Setup() {
    story.text = english_text();
    story.chars.push_back(pm::CharRun{story.text.size(), pm::CharFormat{}});
    para.fontFamily = "Source Serif 4";
    para.fontStyle = "Regular";
  }
  std::size_t shape() const {
    pm::ClusterStyleTable table;
    pm::ShapedRun run = pm::shape_run(fonts, styles, story, 0, story.text.size(), para,
                                      pm::TextShapingSettings{}, pm::StoryShapeContext{}, table, {}, {}, {});
    return run.clusters.size();
  }
};

const Setup& setup() {
  static Setup* s = new Setup();
  return *s;
}

void BM_ShapeEnglishCold(benchmark::State& state) {
  const Setup& s = setup();
  for (auto _ : state) {
    state.PauseTiming();
    pm::clear_shaping_caches();
    state.ResumeTiming();
    benchmark::DoNotOptimize(s.shape());
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(s.story.text.size()));
  state.counters["chars/s"] =
      benchmark::Counter(double(s.story.text.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ShapeEnglishCold)->Unit(benchmark::kMillisecond);

void BM_ShapeEnglishWarm(benchmark::State& state) {
  const Setup& s = setup();
  s.shape();
  for (auto _ : state) benchmark::DoNotOptimize(s.shape());
  state.counters["chars/s"] =
      benchmark::Counter(double(s.story.text.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ShapeEnglishWarm)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
