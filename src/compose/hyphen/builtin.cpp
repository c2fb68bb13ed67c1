#include "compose/hyphen/builtin.h"

#include <string_view>

#include "base/log.h"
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
  static const HyphenationDictionary* const dictionary = [] {
    auto read = read_hyphenation_dictionary(
        std::span<const std::uint8_t>(hyphen::kDictionaryData, hyphen::kDictionaryDataSize));
    if (!read) {
      log::error("pressmere_compose::hyphen", read.error().message);
      return new HyphenationDictionary();
    }
    return new HyphenationDictionary(std::move(*read));
  }();
  return *dictionary;
}

}  // namespace pm
