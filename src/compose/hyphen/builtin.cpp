#include "compose/hyphen/builtin.h"

#include <string_view>

#include "compose/hyphen/builtin_data.h"

namespace pm {

// Both tables are never freed, so that detached threads never meet
// destroyed statics.

const HyphenationPatterns& hyphenation_patterns() {
  static const HyphenationPatterns* const patterns = new HyphenationPatterns(parse_hyphenation_patterns(
      std::string_view(reinterpret_cast<const char*>(hyphen::kPatternText), hyphen::kPatternTextSize)));
  return *patterns;
}

const HyphenationDictionary& hyphenation_dictionary() {
  // Read at build time: copying it is all the first hyphenated word costs.
  static const HyphenationDictionary* const dictionary = [] {
    auto* dict = new HyphenationDictionary();
    const std::size_t words = hyphen::kDictionaryWordCount;
    dict->offsets.assign(hyphen::kDictionaryOffsets, hyphen::kDictionaryOffsets + words + 1);
    dict->masks.assign(hyphen::kDictionaryMasks, hyphen::kDictionaryMasks + words);
    dict->text.assign(hyphen::kDictionaryText, dict->offsets.back());
    return dict;
  }();
  return *dictionary;
}

}  // namespace pm
