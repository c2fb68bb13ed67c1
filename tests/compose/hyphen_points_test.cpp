#include "compose/hyphen_points.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compose/compose_fixtures.h"
#include "compose/decorations.h"
#include "compose/hyphen/hyphenate.h"
#include "doc/edit/style_ops.h"

namespace pm {
namespace {

using test::clusters_of;

// Indices of the clusters after which a hyphen may break.
std::vector<std::size_t> marked(const std::vector<std::uint8_t>& flags) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < flags.size(); ++i)
    if (flags[i]) out.push_back(i);
  return out;
}

struct HyphenCase {
  const char* name;
  std::string text;
  std::vector<std::string> exceptions;
  std::vector<std::size_t> flags;
  bool lastWord = true;
};

TEST(MarkHyphenationPoints, ExceptionsAndWordsLeftAlone) {
  const std::vector<HyphenCase> cases = {
      // Exceptions hold whatever the word-length limits say.
      {"exception breaks", "an example", {"ex~am~ple"}, {4, 6}},
      {"exception in another case", "Example ok", {"ex~am~ple"}, {1, 3}},
      {"exception without marks: no break", "an example", {"example"}, {}},
      {"character counts become byte offsets", "r\u00E9sum\u00E9 x", {"r\u00E9~su~m\u00E9"}, {1, 3}},
      {"a soft hyphen in the word stops automatic breaks", "ex\u00ADample x", {"ex~am~ple"}, {}},
      {"a word after a soft hyphen is left alone", "\u00ADexample x", {"ex~am~ple"}, {}},
      {"last word, last-word hyphenation off", "an example.", {"ex~am~ple"}, {}, false},
      {"last word, last-word hyphenation on", "an example.", {"ex~am~ple"}, {4, 6}, true},
      {"not last: a word follows", "example ok", {"ex~am~ple"}, {1, 3}, false},
      {"apostrophes belong to the word", "don't", {"do~n't"}, {1}},
  };
  for (const auto& c : cases) {
    auto cl = clusters_of(c.text);
    ParaProps p;
    p.hyphLastWord = c.lastWord;
    const auto exceptions = hyphenation_exception_map(c.exceptions);
    EXPECT_EQ(marked(mark_hyphenation_points(c.text, cl, p, exceptions, {})), c.flags) << c.name;
  }
}

TEST(MarkHyphenationPoints, NothingWhenOffNoBreakOrNotEnglish) {
  const std::string text = "an example and example";
  const auto exceptions = hyphenation_exception_map({"ex~am~ple"});
  auto cl = clusters_of(text);
  ParaProps p;
  EXPECT_EQ(marked(mark_hyphenation_points(text, cl, p, exceptions, {})),
            (std::vector<std::size_t>{4, 6, 16, 18}));
  p.hyphenate = false;
  EXPECT_TRUE(marked(mark_hyphenation_points(text, cl, p, exceptions, {})).empty());
  p.hyphenate = true;
  // A word starting inside a range in another language.
  std::vector<ByteRange> french{{3, 10}};
  EXPECT_EQ(marked(mark_hyphenation_points(text, cl, p, exceptions, french)),
            (std::vector<std::size_t>{16, 18}));
  // A no-break cluster ends the word (leaving "ex" and "mple"); one at its
  // start leaves no word.
  cl[5].noBreak = true;
  for (std::size_t i = 15; i < cl.size(); ++i) cl[i].noBreak = true;
  EXPECT_EQ(marked(mark_hyphenation_points(text, cl, p, exceptions, {})), (std::vector<std::size_t>{}));
}

TEST(MarkHyphenationPoints, WordsHyphenatedUnderTheParagraphSettings) {
  const std::string text = "unquestionably";
  auto cl = clusters_of(text);
  ParaProps p;
  const auto flags = marked(mark_hyphenation_points(text, cl, p, {}, {}));
  std::vector<std::size_t> expected;
  for (std::size_t n : hyphenate_word_with_settings(
           text, {p.hyphMinWord, p.hyphAfterFirst, p.hyphBeforeLast, p.hyphCapitalized}))
    expected.push_back(n - 1);
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(flags, expected);
  // Tighter limits give a subset.
  p.hyphAfterFirst = 5;
  p.hyphBeforeLast = 5;
  for (std::size_t i : marked(mark_hyphenation_points(text, cl, p, {}, {}))) {
    EXPECT_GE(i + 1, 5u);
    EXPECT_LE(i + 1, text.size() - 5);
  }
}

// A run of letters longer than any word is not hyphenated: a caption that
// repeats a long label makes words of tens of thousands of letters, whose
// hyphenation took minutes. Words up to the limit still break.
TEST(MarkHyphenationPoints, RunsLongerThanAnyWordAreLeftAlone) {
  ParaProps p;
  std::string word;
  while (word.size() < 126) word += "unquestionably";
  word.resize(126);
  for (const auto& [text, hyphenated] : std::vector<std::pair<std::string, bool>>{
           {word + "ab ok", true}, {word + "abc ok", false}, {std::string(40'000, 'a') + "bcde ok", false}}) {
    auto cl = clusters_of(text);
    EXPECT_EQ(marked(mark_hyphenation_points(text, cl, p, {}, {})).empty(), !hyphenated) << text.size();
  }
}

TEST(MarkHyphenationPoints, CacheEmptiedAfterThirtyThreeSettings) {
  const std::string text = "unquestionably";
  auto cl = clusters_of(text);
  ParaProps p;
  const auto reference = mark_hyphenation_points(text, cl, p, {}, {});
  bool emptied = false;
  for (std::uint32_t k = 0; k < 40; ++k) {
    p.hyphMinWord = 1000 + k;  // a fresh settings key
    const std::size_t before = hyphenation_cache_key_count();
    mark_hyphenation_points(text, cl, p, {}, {});
    const std::size_t after = hyphenation_cache_key_count();
    EXPECT_LE(after, 33u);
    if (before > 32) {
      EXPECT_EQ(after, 1u);
      emptied = true;
    }
  }
  EXPECT_TRUE(emptied);
  p.hyphMinWord = ParaProps{}.hyphMinWord;
  EXPECT_EQ(mark_hyphenation_points(text, cl, p, {}, {}), reference);
}

TEST(NonEnglishRanges, RunsInOtherLanguages) {
  Styles styles;
  CharacterStyle french;
  french.name = "French words";
  french.chars.language = "French";
  styles.character.push_back(french);
  auto run = [](std::uint64_t len, std::string style, std::optional<std::string> lang) {
    CharRun r;
    r.len = len;
    r.format.style = std::move(style);
    r.format.over.language = std::move(lang);
    return r;
  };
  const CharProps english;  // "English: USA"
  struct Case {
    const char* name;
    std::vector<CharRun> runs;
    std::uint64_t start, end;
    std::vector<ByteRange> ranges;
  };
  const std::vector<Case> cases = {
      {"all English", {run(5, "[None]", {}), run(5, "[None]", "English: UK")}, 0, 10, {}},
      // clang-format off
      {"a French run",
       {run(5, "[None]", {}), run(7, "[None]", "French"), run(8, "[None]", "en-GB")},
       0,
       20,
       {{5, 12}}},
      {"the run's whole range, not clipped",
       {run(5, "[None]", {}), run(7, "[None]", "French")},
       6,
       8,
       {{5, 12}}},
      {"a run outside the paragraph", {run(5, "[None]", "French"), run(7, "[None]", {})}, 5, 12, {}},
      {"French through a character style",
       {run(5, "[None]", {}), run(5, "French words", {})},
       0,
       10,
       {{5, 10}}},
      {"an unknown language name", {run(4, "[None]", "Klingon")}, 0, 4, {{0, 4}}},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(non_english_ranges(styles, english, c.runs, c.start, c.end), c.ranges) << c.name;
    EXPECT_EQ(paragraph_non_english_ranges(styles, english, c.runs, c.start, c.end), c.ranges) << c.name;
  }
  CharProps german;
  german.language = "German: 2006 Reform";
  const std::vector<CharRun> plain{run(4, "[None]", {})};
  EXPECT_EQ(paragraph_non_english_ranges(styles, german, plain, 0, 4), (std::vector<ByteRange>{{0, 4}}));
  EXPECT_TRUE(paragraph_non_english_ranges(styles, german, plain, 4, 4).empty());
}

}  // namespace
}  // namespace pm
