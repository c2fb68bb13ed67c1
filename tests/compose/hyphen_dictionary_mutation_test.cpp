// Damaged stored hyphenation dictionaries: each mutant, of the compressed
// bytes or of the records inside them, gives a dictionary whose words can be
// looked up or a clear error.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/zip.h"
#include "compose/hyphen/dictionary.h"
#include "support/mutate.h"

namespace pm {
namespace {

std::string deflate_raw(const std::string& data) { return zip::deflate_raw(data, 9); }

// The stored records of a small word list: each entry front-coded against
// the one before (a byte of shared length, the rest, a line feed).
std::string stored_records() {
  std::vector<std::string> entries = {// clang-format off
      "ab-bey",    "ac-a-dem-ic", "ac-cu-rate", "al-go-rithm", "an-a-lyse", "ba-nan-a",  "bib-li-og-ra-phy",
      "book-let",  "ca-f\xC3\xA9", "cal-en-dar", "col-umn",   "com-pos-i-tor", "da-ta-base", "dic-tion-ar-y",
      "ex-cep-tion", "hy-phen-ate", "hy-phen-a-tion", "jus-ti-fi-ca-tion", "ker-nel", "man-u-script",
      "na-\xC3\xAF-ve", "pa-ram-e-ter", "pho-to-graph", "pre-sent", "ta-ble", "ty-pog-ra-phy",
      "\xC3\xA9-t\xC3\xA9", "\xE2\x80\x94" "dash"};
                                      // clang-format on
  std::sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
    return parse_hyphenated_word(a).first < parse_hyphenated_word(b).first;
  });
  std::string out = "PMHYPH1\n";
  std::string previous;
  for (const std::string& e : entries) {
    std::size_t shared = 0;
    while (shared < previous.size() && shared < e.size() && previous[shared] == e[shared]) ++shared;
    out += static_cast<char>(shared);
    out += e.substr(shared);
    out += '\n';
    previous = e;
  }
  return out;
}

// A dictionary that was read holds words of valid UTF-8 that lookups find.
void expect_usable(const HyphenationDictionary& dict, std::size_t index) {
  const std::size_t n = dictionary_word_count(dict);
  ASSERT_EQ(dict.offsets.size(), n + 1) << "mutant " << index;
  ASSERT_EQ(dict.offsets.back(), dict.text.size()) << "mutant " << index;
  for (std::size_t w = 0; w < n; ++w) {
    ASSERT_LE(dict.offsets[w], dict.offsets[w + 1]) << "mutant " << index;
    EXPECT_TRUE(utf8::is_valid(dictionary_word_view(dict, w))) << "mutant " << index;
    EXPECT_EQ(dict.masks[w] & 1u, 0u) << "mutant " << index;  // no break before the first character
    (void)find_dictionary_word(dict, dictionary_word_view(dict, w));
  }
}

void check(std::string_view compressed, std::size_t index, std::size_t& values) {
  auto dict = read_hyphenation_dictionary(test::byte_span(compressed));
  if (!dict) {
    EXPECT_TRUE(test::is_clear_error(dict.error().message)) << "mutant " << index;
    EXPECT_EQ(dict.error().message.rfind("hyphenation dictionary: ", 0), 0u) << dict.error().message;
    return;
  }
  ++values;
  expect_usable(*dict, index);
}

TEST(HyphenDictionaryMutation, DamagedCompressedBytes) {
  const std::string compressed = deflate_raw(stored_records());
  auto good = read_hyphenation_dictionary(test::byte_span(compressed));
  ASSERT_TRUE(good.has_value()) << good.error().message;
  ASSERT_EQ(dictionary_word_count(*good), 28u);
  std::size_t values = 0;
  test::for_each_mutant(compressed, 0x4F1, [&](std::string_view m, std::size_t i) { check(m, i, values); });
  EXPECT_GT(values, 0u);
}

TEST(HyphenDictionaryMutation, DamagedRecords) {
  const std::string records = stored_records();
  std::size_t values = 0;
  test::for_each_mutant(records, 0x4F2, [&](std::string_view m, std::size_t i) {
    check(deflate_raw(std::string(m)), i, values);
  });
  EXPECT_GT(values, 100u);
}

}  // namespace
}  // namespace pm
