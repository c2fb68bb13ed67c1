#pragma once
// The compiled-in US English hyphenation data, generated at build time by
// tools/hyphen/hyphen_gen from Debian's hyphen-en-us and wamerican-large.

#include <cstddef>

namespace pm::hyphen {

// The pattern text in Liang's notation (UTF-8).
extern const unsigned char kPatternText[];
extern const std::size_t kPatternTextSize;
// The exception word list in its stored form (raw DEFLATE).
extern const unsigned char kDictionaryData[];
extern const std::size_t kDictionaryDataSize;

}  // namespace pm::hyphen
