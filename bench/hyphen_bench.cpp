// Word hyphenation speed: 100,000 words a run, from the compiled-in list
// (settled by the dictionary) and made-up words (settled by the patterns).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "compose/hyphen/builtin.h"
#include "compose/hyphen/builtin_data.h"
#include "compose/hyphen/hyphenate.h"

namespace {

constexpr std::size_t kWords = 100000;

// Spread over the whole list, repeating when it is shorter than asked.
std::vector<std::string> dictionary_words() {
  const pm::HyphenationDictionary& dict = pm::hyphenation_dictionary();
  std::vector<std::string> words;
  const std::size_t count = pm::dictionary_word_count(dict);
  for (std::size_t i = 0; i < kWords; ++i) words.push_back(pm::dictionary_word_at(dict, i * 7919 % count));
  return words;
}

// Words the list does not hold, so that the patterns answer.
std::vector<std::string> unlisted_words() {
  const pm::HyphenationDictionary& dict = pm::hyphenation_dictionary();
  std::vector<std::string> words;
  for (std::string& w : dictionary_words()) {
    w += "izationly";
    if (!pm::find_dictionary_word(dict, w)) words.push_back(std::move(w));
  }
  return words;
}

void run(benchmark::State& state, const std::vector<std::string>& words, bool with_settings) {
  pm::hyphenation_patterns();
  const pm::HyphenationSettings defaults{5, 2, 2, true};
  std::size_t breaks = 0;
  for (auto _ : state) {
    for (const std::string& w : words)
      breaks += with_settings ? pm::hyphenation_points(w, defaults).size() : pm::hyphenate_word(w).size();
  }
  benchmark::DoNotOptimize(breaks);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * words.size()));
  state.counters["words"] = static_cast<double>(words.size());
}

void BM_HyphenateListedWords(benchmark::State& state) {
  static const std::vector<std::string> words = dictionary_words();
  run(state, words, false);
}
void BM_HyphenateUnlistedWords(benchmark::State& state) {
  static const std::vector<std::string> words = unlisted_words();
  run(state, words, false);
}
void BM_HyphenationPointsListedWords(benchmark::State& state) {
  static const std::vector<std::string> words = dictionary_words();
  run(state, words, true);
}

// The first-use cost of the compiled-in list.
void BM_ReadDictionary(benchmark::State& state) {
  for (auto _ : state) {
    auto dict = pm::read_hyphenation_dictionary(
        std::span<const std::uint8_t>(pm::hyphen::kDictionaryData, pm::hyphen::kDictionaryDataSize));
    benchmark::DoNotOptimize(dict->masks.size());
  }
}

}  // namespace

BENCHMARK(BM_HyphenateListedWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HyphenateUnlistedWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HyphenationPointsListedWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDictionary)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
