#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "compose/hyphen/hyphenate.h"

namespace pm {
namespace {

using Positions = std::vector<std::size_t>;

// A dictionary made from entries such as "hy-phen"; sorted here.
HyphenationDictionary make_dictionary(std::vector<std::string> entries) {
  std::vector<std::pair<std::string, std::uint64_t>> words;
  for (const std::string& e : entries) words.push_back(parse_hyphenated_word(e));
  std::sort(words.begin(), words.end());
  HyphenationDictionary d;
  d.offsets.push_back(0);
  for (const auto& [word, mask] : words) {
    d.text += word;
    d.offsets.push_back(static_cast<std::uint32_t>(d.text.size()));
    d.masks.push_back(mask);
  }
  return d;
}

// Patterns plus a token too long to load that still hands every letter of
// a to z and the apostrophe a code, so that the patterns can read the words.
HyphenationPatterns latin(const std::string& patterns) {
  return parse_hyphenation_patterns(patterns + "\nabcdefghijklmnopqrstuvwxyz'\n");
}

const HyphenationDictionary kNoDictionary;
const HyphenationPatterns kNoPatterns;

TEST(HyphenWord, DictionaryThenStemsThenPatterns) {
  const HyphenationPatterns patterns = latin("1b l1k 1s 1t");
  const HyphenationDictionary dict =
      make_dictionary({"abab", "hor-se", "h-ors", "cat-tle", "walk", "ta-ble"});
  struct Case {
    const char* text;
    Positions expected;
  };
  const Case cases[] = {
      // clang-format off
      {"abab", {}},                  // listed without hyphens: never broken
      {"ababab", {1, 3, 5}},         // not listed: the patterns
      {"horses", {3}},               // "s" is tried before "es": horse, not hors
      {"cattle's", {3}},             // the stem before "'s"
      {"cattle\xE2\x80\x99s", {3}},  // any apostrophe reads as U+0027
      {"walked", {}},                // the stem walk is listed without hyphens
      {"tabled", {2}},               // "ed" finds nothing, "d" finds table
      {"Horse", {3}},                // looked up lowercased
      {"a", {}},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(hyphenate_word(c.text, patterns, dict), c.expected) << c.text;
}

TEST(HyphenWord, SyllableRulesForWordsThePatternsCannotRead) {
  const HyphenationPatterns patterns = latin("c1a");  // no é, no ï
  struct Case {
    const char* text;
    Positions with_patterns;
    Positions without_tables;
  };
  const Case cases[] = {
      // clang-format off
      {"caf\xC3\xA9", {2}, {2}},       // é counts as a vowel: ca-fé
      {"na\xC3\xAFve", {}, {}},         // the tail "ve" without its final e is one byte
      {"water", {}, {2}},               // readable by the patterns, which give nothing
      {"butter", {}, {3}},              // a doubled consonant after a vowel
      {"mother", {}, {2}},              // th starts the next syllable
      {"baked", {}, {}},                // the tail "ked" without "ed" is one byte
      {"rhythm", {}, {}},
      {"abc", {}, {}},                  // fewer than four letters
      {"ca'fe", {1}, {}},               // not letters alone
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(hyphenate_word(c.text, patterns, kNoDictionary), c.with_patterns) << c.text;
    EXPECT_EQ(hyphenate_word(c.text, kNoPatterns, kNoDictionary), c.without_tables) << c.text;
  }
}

TEST(HyphenWord, WordsOfATextAndApostrophes) {
  const HyphenationPatterns patterns = latin("1b 1'");
  struct Case {
    const char* text;
    Positions expected;
  };
  const Case cases[] = {
      {"abab, (abab) abab!", {1, 3, 8, 10, 14, 16}},
      // clang-format off
      {"'abab'", {2, 4}},                 // leading and trailing apostrophes are not the word
      {"ab'b", {1}},                      // never next to an apostrophe
      {"ab'ab", {1, 4}},
      {"ab\xE2\x80\x99" "b ab\xCA\xBC" "b", {1, 6}},
      {"12 ab-ab", {4, 7}},
      {"", {}},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(hyphenate_word(c.text, patterns, kNoDictionary), c.expected) << c.text;
}

TEST(HyphenWord, SettingsLimitTheBreaks) {
  const HyphenationPatterns patterns = latin("1b 1\xC3\xA9");
  struct Case {
    const char* text;
    HyphenationSettings settings;
    Positions expected;
  };
  const Case cases[] = {
      {"abababab", {0, 1, 1, true}, {1, 3, 5, 7}},
      {"abababab", {0, 2, 3, true}, {3, 5}},
      // clang-format off
      {"abababab", {9, 1, 1, true}, {}},           // shorter than the shortest word
      {"ab", {0, 0, 0, true}, {1}},                // 0 and 1 still ask for two letters
      {"ab", {1, 0, 0, true}, {1}},
      {"ab", {3, 0, 0, true}, {}},
      {"ABABAB", {0, 1, 1, true}, {}},             // all capitals: never
      {"\xC3\x89\xC3\x89\xC3\x89", {0, 1, 1, true}, {}},
      {"Ababab", {0, 1, 1, true}, {1, 3, 5}},
      {"Ababab", {0, 1, 1, false}, {}},            // capitalised: only when allowed
      {"x Ababab abab", {0, 1, 1, false}, {10, 12}},
      {"a'bab", {0, 3, 1, true}, {4}},              // apostrophes are not letters
      {"a'bab", {0, 4, 1, true}, {}},
      {"'abab'", {0, 1, 3, true}, {2}},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(hyphenation_points(c.text, c.settings, patterns, kNoDictionary), c.expected)
        << c.text << " " << c.settings.hyphMinWord << "/" << c.settings.hyphAfterFirst << "/"
        << c.settings.hyphBeforeLast;
}

TEST(HyphenWord, CompiledInTables) {
  EXPECT_EQ(hyphenate_word("hyphenation"), (Positions{2, 6}));
  EXPECT_EQ(hyphenate_word("Table tables"), (Positions{2, 8}));
  EXPECT_EQ(hyphenate_word("present"), Positions{});
  const HyphenationSettings defaults{5, 2, 2, true};
  EXPECT_EQ(hyphenate_word_with_settings("hyphenation", defaults), (Positions{2, 6}));
  EXPECT_EQ(hyphenate_word_with_settings("HYPHENATION", defaults), Positions{});
  EXPECT_EQ(hyphenate_word_with_settings("Hyphenation", {5, 2, 2, false}), Positions{});
}

}  // namespace
}  // namespace pm
