#include "compose/hyphen_points.h"

#include <algorithm>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/utf8.h"
#include "compose/hyphen/hyphenate.h"
#include "doc/text/language.h"
#include "doc/text/text_unicode.h"

namespace pm {

namespace {

struct HyphenKey {
  std::uint32_t minWord = 0;
  std::uint32_t afterFirst = 0;
  std::uint32_t beforeLast = 0;
  bool capitalized = false;
  friend bool operator==(const HyphenKey&, const HyphenKey&) = default;
};

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using WordMap = std::unordered_map<std::string, std::vector<std::size_t>, StringHash, std::equal_to<>>;

// Words are hyphenated once per settings key and kept for the process's
// life; the two limits bound the memory this takes.
constexpr std::size_t kMaxKeys = 32;
constexpr std::size_t kMaxWords = 100000;
// No word of a language is longer; a longer run of letters (a label
// repeated by a caption template, a pasted hash) is left unhyphenated, so
// that neither the hyphenation, which looks at the whole word for each of its
// points, nor the cache grows with its square or its size.
constexpr std::size_t kMaxHyphenatedWordChars = 128;

struct HyphenCache {
  std::mutex lock;
  std::vector<std::pair<HyphenKey, WordMap>> entries;
};

HyphenCache& hyphen_cache() {
  static HyphenCache* cache = new HyphenCache;
  return *cache;
}

bool is_language_english(std::string_view name) {
  if (name.substr(0, 7) == "English") return true;
  auto tag = language_to_bcp47(name);
  return tag && primary_language_subtag(*tag) == "en";
}

bool hyphen_points_apostrophe(char32_t c) { return c == 0x27 || c == 0x2019; }

bool word_char(char32_t c) {
  if (c < 0x80) return (c | 0x20) - 'a' < 26 || c == 0x27;  // ASCII letters and the apostrophe
  return is_hyphenation_letter(c) || hyphen_points_apostrophe(c);
}

}  // namespace

bool run_is_non_english(const Styles& styles, const CharProps& para_chars, const CharRun& run) {
  return !is_language_english(resolve_char_format(styles, para_chars, run).language);
}

std::vector<ByteRange> non_english_ranges(const Styles& styles, const CharProps& para_chars,
                                          std::span<const CharRun> runs, std::uint64_t start,
                                          std::uint64_t end) {
  std::vector<ByteRange> out;
  std::uint64_t at = 0;
  for (const CharRun& run : runs) {
    const std::uint64_t rs = at, re = at + run.len;
    at = re;
    if (rs >= end) break;
    if (rs < end && start < re && run_is_non_english(styles, para_chars, run)) out.emplace_back(rs, re);
  }
  return out;
}

std::vector<std::uint8_t> mark_hyphenation_points(std::string_view text,
                                                  std::span<const ShapedCluster> clusters,
                                                  const ParaProps& para,
                                                  const HyphenationExceptions& exceptions,
                                                  std::span<const ByteRange> non_english) {
  std::vector<std::uint8_t> flags(clusters.size(), 0);
  if (!para.hyphenate) return flags;

  const HyphenKey key{para.hyphMinWord, para.hyphAfterFirst, para.hyphBeforeLast, para.hyphCapitalized};
  const HyphenationSettings settings{para.hyphMinWord, para.hyphAfterFirst, para.hyphBeforeLast,
                                     para.hyphCapitalized};
  HyphenCache& cache = hyphen_cache();
  std::lock_guard guard(cache.lock);
  WordMap* words = nullptr;
  for (auto& [k, map] : cache.entries)
    if (k == key) words = &map;
  if (!words) {
    if (cache.entries.size() > kMaxKeys) cache.entries.clear();
    words = &cache.entries.emplace_back(key, WordMap{}).second;
  }
  if (words->size() > kMaxWords) words->clear();

  const std::size_t n = clusters.size();
  std::size_t i = 0;
  while (i < n) {
    const ShapedCluster& first = clusters[i];
    if (first.textLength == 0 || !word_char(first.ch)) {
      ++i;
      continue;
    }
    // The word: letters and apostrophes, soft hyphens and trailing glyphs
    // (which carry no text length); the furthest text end among its
    // clusters; whether a soft hyphen is in it or just before it.
    std::size_t end = i;
    std::uint64_t word_end = first.textOffset;
    bool soft_hyphen = i > 0 && clusters[i - 1].ch == 0xAD;
    while (end < n) {
      const ShapedCluster& c = clusters[end];
      if (c.noBreak) break;
      if (!word_char(c.ch)) {
        if (c.ch == 0xAD)
          soft_hyphen = true;
        else if (c.textLength != 0)
          break;
      }
      word_end = std::max(word_end, c.textOffset + c.textLength);
      ++end;
    }
    if (end == i) {
      ++i;
      continue;
    }
    const std::size_t next = end;
    const std::uint64_t word_start = first.textOffset;
    bool skip = soft_hyphen || word_end <= word_start || word_end > text.size();
    if (!skip && !para.hyphLastWord) {
      bool later_word = false;
      for (std::size_t k = end; k < n && !later_word; ++k) later_word = word_char(clusters[k].ch);
      skip = !later_word;
    }
    for (std::size_t r = 0; !skip && r < non_english.size(); ++r)
      skip = non_english[r].first <= word_start && word_start < non_english[r].second;
    const std::string_view word = skip ? std::string_view() : text.substr(word_start, word_end - word_start);
    skip =
        skip || (word.size() > kMaxHyphenatedWordChars && utf8::count_chars(word) > kMaxHyphenatedWordChars);
    if (!skip) {
      const std::vector<std::size_t>* positions = nullptr;
      if (!exceptions.empty()) {
        auto it = exceptions.find(unicode_lower(word));
        if (it != exceptions.end()) positions = &it->second;
      }
      if (!positions) {
        auto it = words->find(word);
        if (it == words->end())
          it = words->emplace(std::string(word), hyphenate_word_with_settings(word, settings)).first;
        positions = &it->second;
      }
      for (std::size_t p : *positions) {
        // p characters from the word's start, as a byte offset.
        std::uint64_t offset = 0;
        std::size_t chars = 0;
        while (chars < p && offset < word.size()) {
          offset += utf8::decode(word, offset).size;
          ++chars;
        }
        const std::uint64_t at = word_start + offset;
        for (std::size_t k = i; k < end; ++k)
          if (clusters[k].textLength != 0 && clusters[k].textOffset + clusters[k].textLength == at)
            flags[k] = 1;
      }
    }
    i = next;
  }
  return flags;
}

std::size_t hyphenation_cache_key_count() {
  HyphenCache& cache = hyphen_cache();
  std::lock_guard guard(cache.lock);
  return cache.entries.size();
}

}  // namespace pm
