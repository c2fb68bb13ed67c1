#pragma once
// Word hyphenation: the character positions where a hyphen may break the
// words of a text, from the exception dictionary, the dictionary after a
// common suffix, the patterns and, for words the patterns cannot read,
// English syllable rules; then a paragraph's limits on top.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "compose/hyphen/dictionary.h"
#include "compose/hyphen/patterns.h"

namespace pm {

struct HyphenationSettings {
  std::uint32_t hyphMinWord = 0;
  std::uint32_t hyphAfterFirst = 0;
  std::uint32_t hyphBeforeLast = 0;
  bool hyphCapitalized = false;
};

// Ascending positions p (a break between characters p - 1 and p of the
// UTF-8 text) for every word of the text, from the process-wide tables.
std::vector<std::size_t> hyphenate_word(std::string_view text);
// The same from the given tables.
std::vector<std::size_t> hyphenate_word(std::string_view text, const HyphenationPatterns& patterns,
                                        const HyphenationDictionary& dictionary);

// The positions of hyphenate_word that the settings allow.
std::vector<std::size_t> hyphenation_points(std::string_view text, const HyphenationSettings& settings);
std::vector<std::size_t> hyphenation_points(std::string_view text, const HyphenationSettings& settings,
                                            const HyphenationPatterns& patterns,
                                            const HyphenationDictionary& dictionary);

// For the composer: the allowed breaks of one word, as character counts from
// its start.
std::vector<std::size_t> hyphenate_word_with_settings(std::string_view word,
                                                      const HyphenationSettings& settings);

}  // namespace pm
