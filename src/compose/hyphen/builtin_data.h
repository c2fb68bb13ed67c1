#pragma once
// The compiled-in US English hyphenation data, generated at build time by
// tools/hyphen/hyphen_gen from Debian's hyphen-en-us and wamerican-large.

#include <cstddef>
#include <cstdint>

namespace pm::hyphen {

// The pattern text in Liang's notation (UTF-8).
extern const unsigned char kPatternText[];
extern const std::size_t kPatternTextSize;
// The exception word list in its stored form (raw DEFLATE).
extern const unsigned char kDictionaryData[];
extern const std::size_t kDictionaryDataSize;
// The same list as read from that form: the words one after another, where
// each begins (one entry more than there are words) and its break mask.
extern const char kDictionaryText[];
extern const std::uint32_t kDictionaryOffsets[];
extern const std::uint64_t kDictionaryMasks[];
extern const std::size_t kDictionaryWordCount;

}  // namespace pm::hyphen
