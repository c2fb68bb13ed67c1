#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "base/zip.h"
#include "compose/hyphen/builtin.h"
#include "compose/hyphen/builtin_data.h"
#include "compose/hyphen/dictionary.h"

namespace pm {
namespace {

std::vector<std::uint8_t> hyphen_deflate_raw(const std::string& data) {
  const std::string packed = zip::deflate_raw(data, 9);
  return {packed.begin(), packed.end()};
}

Result<HyphenationDictionary> read(const std::string& stored) {
  return read_hyphenation_dictionary(hyphen_deflate_raw(stored));
}

// One record: the shared count, the rest of the entry, a line feed.
std::string rec(int shared, const std::string& rest) {
  return std::string(1, static_cast<char>(shared)) + rest + "\n";
}

const std::string kMagic = "PMHYPH1\n";

TEST(HyphenDictionary, ParsesHyphenatedWords) {
  struct Case {
    const char* entry;
    const char* word;
    std::uint64_t mask;
  };
  const Case cases[] = {
      {"hy-phen-a-tion", "hyphenation", (1u << 2) | (1u << 6) | (1u << 7)},
      {"-ab", "ab", 0},
      {"ab-", "ab", 1u << 2},
      {"a--b", "ab", 1u << 1},
      // clang-format off
      {"\xC3\xA9-t", "\xC3\xA9t", 1u << 1},  // a character counts once, whatever its bytes
      {"-ab-c", "abc", 1u << 2},
      {"", "", 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    auto [word, mask] = parse_hyphenated_word(c.entry);
    EXPECT_EQ(word, c.word) << c.entry;
    EXPECT_EQ(mask, c.mask) << c.entry;
  }
  // Bits 1 to 63 only: a hyphen after the 64th character sets nothing, and
  // the characters are kept.
  auto [word, mask] = parse_hyphenated_word(std::string(62, 'a') + "-a-b-c");
  EXPECT_EQ(word, std::string(63, 'a') + "bc");
  EXPECT_EQ(mask, (std::uint64_t{1} << 62) | (std::uint64_t{1} << 63));
}

TEST(HyphenDictionary, DecodesFrontCodedRecords) {
  // Shared counts include the hyphens of the previous entry.
  auto dict = read(kMagic + rec(0, "ab-c") + rec(3, "d") + rec(1, "x") + rec(0, "\xC3\xA9-t"));
  ASSERT_TRUE(dict) << dict.error().message;
  ASSERT_EQ(dictionary_word_count(*dict), 4u);
  EXPECT_EQ(dict->text, "abcabdax\xC3\xA9t");
  EXPECT_EQ(dict->offsets, (std::vector<std::uint32_t>{0, 3, 6, 8, 11}));
  EXPECT_EQ(dict->masks, (std::vector<std::uint64_t>{1u << 2, 1u << 2, 0, 1u << 1}));
  EXPECT_EQ(dictionary_word_at(*dict, 1), "abd");  // "ab-" + "d"
  EXPECT_EQ(dictionary_word_at(*dict, 2), "ax");

  auto empty = read(kMagic);
  ASSERT_TRUE(empty);
  EXPECT_EQ(dictionary_word_count(*empty), 0u);
  EXPECT_EQ(empty->offsets, (std::vector<std::uint32_t>{0}));
  EXPECT_EQ(find_dictionary_word(*empty, "a"), std::nullopt);
}

TEST(HyphenDictionary, ReportsEachFaultWithItsText) {
  struct Case {
    std::string stored;
    const char* error;
  };
  const Case cases[] = {
      {kMagic + rec(0, "ab") + std::string(1, '\0') + "cd", "hyphenation dictionary: truncated"},
      {kMagic + rec(0, "ab") + std::string(1, '\0'), "hyphenation dictionary: truncated"},
      {kMagic + std::string(1, '\0'), "hyphenation dictionary: truncated"},
      {kMagic + rec(0, "ab") + rec(3, "c"), "hyphenation dictionary: bad prefix"},
      {kMagic + rec(1, "a"), "hyphenation dictionary: bad prefix"},
      {"PMHYPH1", "hyphenation dictionary: bad header"},
      {"PMHYPH2\n" + rec(0, "ab"), "hyphenation dictionary: bad header"},
      {"", "hyphenation dictionary: bad header"},
      {kMagic + rec(0, "a\xFF"), "hyphenation dictionary: bad utf-8"},
      {kMagic + rec(0, "a\xC3") + rec(1, "\xA9"), "hyphenation dictionary: bad utf-8"},
  };
  for (const Case& c : cases) {
    auto dict = read(c.stored);
    ASSERT_FALSE(dict) << c.error;
    EXPECT_EQ(dict.error().message, c.error);
  }
}

TEST(HyphenDictionary, ReportsDataThatIsNotDeflate) {
  const std::string prefix = "hyphenation dictionary: inflate failed: ";
  auto garbage = read_hyphenation_dictionary(std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF});
  ASSERT_FALSE(garbage);
  EXPECT_EQ(garbage.error().message.rfind(prefix, 0), 0u) << garbage.error().message;

  std::vector<std::uint8_t> cut = hyphen_deflate_raw(kMagic + rec(0, "hy-phen-ation"));
  cut.resize(cut.size() / 2);
  auto short_stream = read_hyphenation_dictionary(cut);
  ASSERT_FALSE(short_stream);
  EXPECT_EQ(short_stream.error().message.rfind(prefix, 0), 0u) << short_stream.error().message;

  auto nothing = read_hyphenation_dictionary({});
  ASSERT_FALSE(nothing);
  EXPECT_EQ(nothing.error().message.rfind(prefix, 0), 0u);
}

TEST(HyphenDictionary, FindsWordsInByteOrder) {
  auto dict =
      read(kMagic + rec(0, "a") + rec(1, "b") + rec(0, "b-c") + rec(0, "z") + rec(0, "\xC3\xA9t\xC3\xA9"));
  ASSERT_TRUE(dict);
  EXPECT_EQ(find_dictionary_word(*dict, "a"), 0u);
  EXPECT_EQ(find_dictionary_word(*dict, "ab"), 1u);
  EXPECT_EQ(find_dictionary_word(*dict, "bc"), 2u);
  EXPECT_EQ(find_dictionary_word(*dict, "z"), 3u);
  EXPECT_EQ(find_dictionary_word(*dict, "\xC3\xA9t\xC3\xA9"), 4u);  // above every ASCII word
  for (const char* absent : {"", "aa", "b", "bcd", "zz", "\xC3\xA9"})
    EXPECT_EQ(find_dictionary_word(*dict, absent), std::nullopt) << absent;
}

// Our own counts for the data generated from Debian 12's hyphen-en-us 2.8.8-7
// and wamerican-large 2020.12.07-2 (tools/hyphen/README.md).
TEST(HyphenDictionary, CompiledInListHasItsCounts) {
  const HyphenationDictionary& dict = hyphenation_dictionary();
  ASSERT_EQ(dictionary_word_count(dict), 166739u);
  EXPECT_EQ(dict.text.size(), 1465208u);
  EXPECT_EQ(dict.offsets.size(), dict.masks.size() + 1);
  std::size_t hyphens = 0, unhyphenated = 0, non_ascii = 0;
  for (std::size_t i = 0; i < dict.masks.size(); ++i) {
    hyphens += static_cast<std::size_t>(std::popcount(dict.masks[i]));
    unhyphenated += dict.masks[i] == 0;
    std::string_view w = dictionary_word_view(dict, i);
    non_ascii += std::any_of(w.begin(), w.end(), [](char c) { return (c & 0x80) != 0; });
    // Sorted and unique, as lookups need.
    if (i > 0) {
      ASSERT_LT(dictionary_word_view(dict, i - 1), w) << i;
    }
  }
  EXPECT_EQ(hyphens, 201319u);
  EXPECT_EQ(unhyphenated, 47411u);
  EXPECT_EQ(non_ascii, 415u);

  struct Case {
    const char* word;
    std::uint64_t mask;
  };
  const Case cases[] = {
      // clang-format off
      {"table", 1u << 2},                      // a TeX exception: ta-ble
      {"associate", (1u << 2) | (1u << 4)},    // as-so-ciate
      {"present", 0},                          // never broken
      {"hyphenation", (1u << 2) | (1u << 6)},  // hy-phen-ation, from the patterns
      {"aaron's", 0},
      {"caf\xC3\xA9", 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    auto i = find_dictionary_word(dict, c.word);
    ASSERT_TRUE(i) << c.word;
    EXPECT_EQ(dict.masks[*i], c.mask) << c.word;
  }
  EXPECT_EQ(hyphenation_dictionary().masks.data(), dict.masks.data());  // built once

  // The list the build read for the program is the stored one, read.
  auto stored = read_hyphenation_dictionary(
      std::span<const std::uint8_t>(hyphen::kDictionaryData, hyphen::kDictionaryDataSize));
  ASSERT_TRUE(stored.has_value());
  EXPECT_TRUE(stored->text == dict.text);
  EXPECT_TRUE(stored->offsets == dict.offsets);
  EXPECT_TRUE(stored->masks == dict.masks);
}

}  // namespace
}  // namespace pm
