#pragma once
// The hyphenation exception dictionary: a sorted list of lowercase words with
// the places a hyphen may break each. Stored compressed (raw DEFLATE) as
// "PMHYPH1\n" followed by front-coded lines such as "hy-phen-ation".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace pm {

struct HyphenationDictionary {
  // All words, without hyphens, one after another.
  std::string text;
  // offsets[i] is where word i begins in text; one more entry than there are
  // words (none at all in the empty dictionary left by a load failure).
  std::vector<std::uint32_t> offsets;
  // Bit m of masks[i] allows a break before character m of word i (1..63).
  std::vector<std::uint64_t> masks;
};

// Splits an entry such as "hy-phen-ation" into the plain word and its break
// mask (bit n: a break after the n-th character, 1 <= n <= 63).
std::pair<std::string, std::uint64_t> parse_hyphenated_word(std::string_view entry);

// Decodes the stored form; the error texts start "hyphenation dictionary: ".
Result<HyphenationDictionary> read_hyphenation_dictionary(std::span<const std::uint8_t> compressed);

// The number of words.
inline std::size_t dictionary_word_count(const HyphenationDictionary& dict) { return dict.masks.size(); }
// The word at an index below the word count.
std::string_view dictionary_word_view(const HyphenationDictionary& dict, std::size_t index);
std::string dictionary_word_at(const HyphenationDictionary& dict, std::size_t index);
// Binary search by UTF-8 bytes; the index of the word when it is listed.
std::optional<std::size_t> find_dictionary_word(const HyphenationDictionary& dict, std::string_view word);

}  // namespace pm
