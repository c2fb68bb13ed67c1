#include "doc/text/language.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace pm {
namespace {

TEST(LanguageTags, NamesAndCodes) {
  struct Case {
    const char* name;
    const char* tag;  // nullptr: none
  };
  const Case cases[] = {
      {"English: USA", "en-US"},
      {"$ID/French: Canadian", "fr-CA"},
      {"German: 2006 Reform", "de"},
      {"German: Swiss 2006 Reform", "de-CH"},
      {"Chinese: Traditional", "zh-Hant"},
      {"EN_us", "en-US"},
      {"  en-US\u3000", "en-US"},
      {"es-419", "es-419"},
      {"de-DE-1996", "de-DE"},
      {"fra", "fra"},
      {"zh-TW", "zh-Hant"},
      {"zh_CN", "zh-Hans"},
      {"zh-Hant-CN", "zh-Hant"},
      {"Chinese Simplified", "zh-Hans"},
      {"Chinese", "zh"},
      {"Norwegian: Bokm\u00E5l", "nb"},
      {"NORWEGIAN: BOKM\u00C5L", "nb"},
      {"Norwegian: Bokmal", "nb"},
      {"Portuguese: Brazilian", "pt-BR"},
      {"Japanese", "ja"},
      {"sr-Latn", nullptr},
      {"$id/English", nullptr},
      {"", nullptr},
      {"---", nullptr},
      {"Klingon", nullptr},
      {"en-US-x", nullptr},
  };
  for (const Case& c : cases) {
    auto tag = language_to_bcp47(c.name);
    if (c.tag) {
      ASSERT_TRUE(tag.has_value()) << c.name;
      EXPECT_EQ(*tag, c.tag) << c.name;
    } else {
      EXPECT_FALSE(tag.has_value()) << c.name << " gave " << *tag;
    }
  }
  EXPECT_EQ(primary_language_subtag("en-US"), "en");
  EXPECT_EQ(primary_language_subtag("de"), "de");
  EXPECT_EQ(primary_language_subtag("zh-Hant-TW"), "zh");
  EXPECT_EQ(primary_language_subtag("-x"), "");
  EXPECT_EQ(primary_language_subtag(""), "");
}

// Computed tags are kept for good, at most 512 of them; names whose tags are
// fixed or already kept keep working after that. The only test that fills
// the table.
TEST(LanguageTags, ComputedTableIsBoundedAndShared) {
  auto first = language_to_bcp47("qa-QA");
  ASSERT_TRUE(first);
  std::vector<std::thread> threads;
  std::vector<std::string_view> seen(4);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] { seen[static_cast<std::size_t>(t)] = *language_to_bcp47("qb-QB"); });
  for (auto& th : threads) th.join();
  for (std::string_view s : seen) EXPECT_EQ(s.data(), seen[0].data());

  for (int i = 0; i < 1000; ++i) {
    std::string code = {static_cast<char>('a' + i / 26 % 26), static_cast<char>('a' + i % 26), 'x'};
    (void)language_to_bcp47(code);
  }
  EXPECT_FALSE(language_to_bcp47("zzz-ZZ").has_value());
  auto again = language_to_bcp47("QA_qa");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->data(), first->data());
  EXPECT_EQ(language_to_bcp47("English: UK"), std::optional<std::string_view>("en-GB"));
  EXPECT_EQ(language_to_bcp47("Chinese"), std::optional<std::string_view>("zh"));
}

}  // namespace
}  // namespace pm
