#include "compose/overlays.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>

#include "compose/compose_story.h"
#include "compose/grep_styles.h"
#include "compose/run_shape.h"
#include "doc/edit/style_ops.h"
#include "doc/text/story_ops.h"
#include "story_doc_fixtures.h"

namespace pm {
namespace {

using Overlays = std::vector<StyleOverlay>;

NestedStyle nested(std::string style, bool through, std::uint32_t count, NestedUntil until) {
  return NestedStyle{std::move(style), through, count, std::move(until)};
}

Overlays nested_only(std::string_view text, std::vector<NestedStyle> styles) {
  return apply_style_overlays(text, 0, text.size(), styles, {});
}

TEST(NestedStyles, StretchesEndAtTheirDelimiters) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<NestedStyle> styles;
    Overlays want;
  };
  const std::vector<Case> cases = {
      // clang-format off
      {"a sentence ends at a full stop before a space",
       "One two. Three.",
       {nested("A", true, 1, UntilSentences{})},
       {{0, 8, "A"}}},
      {"3.5 is no sentence end, e.g. followed by a space is",
       "Pi 3.5 e.g. more",
       {nested("A", true, 1, UntilSentences{})},
       {{0, 11, "A"}}},
      {"a full stop at the end of the content ends a sentence",
       "Done.",
       {nested("A", true, 1, UntilSentences{})},
       {{0, 5, "A"}}},
      {"leading spaces are no word ends",
       "  one two three",
       {nested("A", true, 2, UntilWords{})},
       {{0, 10, "A"}}},
      {"count 0 counts as 1", "one two", {nested("A", true, 0, UntilWords{})}, {{0, 4, "A"}}},
      {"without the delimiter the style takes the rest, later ones nothing",
       "no tab here",
       {nested("A", true, 1, UntilTab{}), nested("B", true, 1, UntilWords{})},
       {{0, 11, "A"}}},
      {"a style without a name still uses up its stretch",
       "one two three",
       {nested("", true, 1, UntilWords{}), nested("B", true, 1, UntilWords{})},
       {{4, 8, "B"}}},
      {"a delimiter at the cursor, not through: empty stretch, the next starts there",
       "\tafter",
       {nested("A", false, 1, UntilTab{}), nested("B", true, 1, UntilTab{})},
       {{0, 1, "B"}}},
      {"chars end at the first listed character",
       "a;b,c",
       {nested("A", false, 1, UntilChars{",;"}), nested("B", true, 1, UntilChars{","})},
       {{0, 1, "A"}, {1, 4, "B"}}},
      {"empty chars never end", "a,b", {nested("A", true, 1, UntilChars{""})}, {{0, 3, "A"}}},
      {"[None] is emitted like any name",
       "one two",
       {nested("[None]", true, 1, UntilWords{})},
       {{0, 4, "[None]"}}},
      {"a trailing line feed is neither scanned nor styled",
       "abc\n",
       {nested("A", true, 1, UntilCharacters{}), nested("B", true, 9, UntilCharacters{})},
       {{0, 1, "A"}, {1, 3, "B"}}},
      {"characters count every character but a line feed; the delimiter is a whole character",
       "\xC3\xA9t\xC3\xA9",
       {nested("A", true, 2, UntilCharacters{})},
       {{0, 3, "A"}}},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(nested_only(c.text, c.styles), c.want) << c.name;
}

TEST(NestedStyles, DelimiterKinds) {
  constexpr char32_t none = kNoNeighbour;
  struct Case {
    const char* name;
    NestedUntil until;
    char32_t prev, c, next;
    bool want;
  };
  const std::vector<Case> cases = {
      {"sentence: ? before end", UntilSentences{}, 'a', '?', none, true},
      {"sentence: ! before a no-break space", UntilSentences{}, 'a', '!', 0x00A0, true},
      {"sentence: . before a letter", UntilSentences{}, 'a', '.', 'b', false},
      {"words: space after a letter", UntilWords{}, 'a', ' ', 'b', true},
      {"words: space at the scan start", UntilWords{}, none, ' ', 'b', false},
      {"words: second space", UntilWords{}, ' ', ' ', 'b', false},
      {"words: ideographic space", UntilWords{}, 'a', 0x3000, none, true},
      {"characters: a letter", UntilCharacters{}, none, 'x', none, true},
      {"characters: a line feed", UntilCharacters{}, none, '\n', none, false},
      {"letters: Greek alpha", UntilLetters{}, none, 0x03B1, none, true},
      {"letters: a digit", UntilLetters{}, none, '7', none, false},
      {"digits: ASCII 7", UntilDigits{}, none, '7', none, true},
      {"digits: superscript two", UntilDigits{}, none, 0x00B2, none, true},
      {"digits: one half", UntilDigits{}, none, 0x00BD, none, true},
      {"digits: Roman numeral one", UntilDigits{}, none, 0x2160, none, true},
      {"digits: a letter", UntilDigits{}, none, 'x', none, false},
      {"tab", UntilTab{}, none, '\t', none, true},
      {"forced line break", UntilForcedLineBreak{}, none, 0x2028, none, true},
      {"em space", UntilEmSpace{}, none, 0x2003, none, true},
      {"en space is not an em space", UntilEmSpace{}, none, 0x2002, none, false},
      {"en space", UntilEnSpace{}, none, 0x2002, none, true},
      {"chars: listed", UntilChars{"\xE2\x80\x94;"}, none, 0x2014, none, true},
      {"chars: not listed", UntilChars{";"}, none, ',', none, false},
  };
  for (const Case& c : cases) EXPECT_EQ(nested_delimiter_at(c.until, c.prev, c.c, c.next), c.want) << c.name;
}

TEST(NestedStyles, WorkInsideTheParagraphRangeOfTheStory) {
  const std::string text = "First para.\nSecond one here.\nThird";
  const std::uint64_t start = 12, end = 28;  // "Second one here."
  Overlays got = apply_style_overlays(text, start, end, {nested("A", true, 1, UntilWords{})}, {});
  EXPECT_EQ(got, (Overlays{{12, 19, "A"}}));
  // The previous paragraph's last character is no neighbour of the first.
  got = apply_style_overlays(text, 0, 11, {nested("A", true, 1, UntilSentences{})}, {});
  EXPECT_EQ(got, (Overlays{{0, 11, "A"}}));
}

Overlays grep_only(std::string_view text, std::vector<GrepStyle> styles, std::uint64_t start = 0,
                   std::uint64_t end = std::uint64_t(-1)) {
  return apply_style_overlays(text, start, end == std::uint64_t(-1) ? text.size() : end, {}, styles);
}

TEST(GrepStyles, MatchesBecomeOverlays) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<GrepStyle> styles;
    Overlays want;
  };
  const std::vector<Case> cases = {
      {"every match in text order", "ab 12 cd 345", {{"D", "\\d+"}}, {{3, 5, "D"}, {9, 12, "D"}}},
      {"case-sensitive", "Word word", {{"W", "word"}}, {{5, 9, "W"}}},
      // clang-format off
      {"an unbalanced parenthesis is ignored without a word",
       "a(b",
       {{"X", "(b"}, {"Y", "b"}},
       {{2, 3, "Y"}}},
      {"a pattern matching empty styles only its non-empty matches", "baab", {{"A", "a*"}}, {{1, 3, "A"}}},
      {"a caret anchors at the paragraph start, not after a forced line break",
       "ab\xE2\x80\xA8"
       "ab",
       {{"S", "^ab"}},
       {{0, 2, "S"}}},
      {"a dollar anchors at the content end before a line feed", "ab ab\n", {{"E", "ab$"}}, {{3, 5, "E"}}},
      {"a dot stops at nothing inside a paragraph but is one character",
       "\xC3\xA9x",
       {{"C", "^."}},
       {{0, 2, "C"}}},
      {"word classes know Unicode", "\xC3\xA9t\xC3\xA9!", {{"W", "\\w+"}}, {{0, 5, "W"}}},
      {"marker characters and tabs are searched",
       "a\t\xEE\x80\x8C"
       "b",
       {{"M", "\\t\\x{E00C}"}},
       {{1, 5, "M"}}},
      {"two styles over the same text keep list order",
       "xyz",
       {{"A", "y"}, {"B", "[xyz]+"}},
       {{1, 2, "A"}, {0, 3, "B"}}},
      {"an empty style or pattern is skipped", "abc", {{"", "a"}, {"B", ""}, {"C", "c"}}, {{2, 3, "C"}}},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(grep_only(c.text, c.styles), c.want) << c.name;
}

TEST(GrepStyles, SearchOnlyTheParagraphAndGiveStoryOffsets) {
  const std::string text = "cat\nthe cat sat\ncat";
  EXPECT_EQ(grep_only(text, {{"C", "cat"}}, 4, 15), (Overlays{{8, 11, "C"}}));
  EXPECT_EQ(grep_only(text, {{"C", "^the"}}, 4, 15), (Overlays{{4, 7, "C"}}));
  EXPECT_EQ(grep_only(text, {{"C", "sat$"}}, 4, 15), (Overlays{{12, 15, "C"}}));
}

TEST(StyleOverlays, GrepComesAfterNestedSoItWins) {
  const std::string text = "Lead-in: body text";
  Overlays got = apply_style_overlays(text, 0, text.size(), {nested("N", true, 1, UntilChars{":"})},
                                      {{"G", "in"}, {"H", "body"}});
  EXPECT_EQ(got, (Overlays{{0, 8, "N"}, {5, 7, "G"}, {9, 13, "H"}}));
}

// A pattern that backtracks without end on a long run of letters must give
// up at its limit instead of holding composition; the styles after it still
// apply. Without the limits this test would not finish.
TEST(GrepStyles, HostilePatternStopsAtItsLimit) {
  const std::string text = std::string(10'000, 'a') + "!";
  const std::vector<GrepStyle> styles = {{"Slow", "(a+)+$"}, {"Bang", "!"}};
  EXPECT_EQ(grep_only(text, styles), (Overlays{{10'000, 10'001, "Bang"}}));
  // Again, from the thread's compiled pattern.
  EXPECT_EQ(grep_only(text, styles), (Overlays{{10'000, 10'001, "Bang"}}));
  // The same pattern still matches where it can.
  EXPECT_EQ(grep_only("aaa", {{"Fast", "(a+)+$"}}), (Overlays{{0, 3, "Fast"}}));
}

// The same through composition: a paragraph of 10,000 letters in words of
// 40 whose style carries the hostile pattern composes, the pattern styling
// nothing and the style after it still applying.
// The fill of each character of `text`, one frame of one paragraph whose
// style has the GREP rules `pattern` (red) and "!" (blue); fails the test
// when the text does not fit.
std::map<std::uint64_t, std::string> grep_style_fills(const std::string& text, const std::string& pattern) {
  Document doc = test::pages_doc(1, 2400, 2400);
  CharacterStyle bang{"Bang", std::nullopt, {}, {}};
  bang.chars.fill = "Blue";
  CharacterStyle red{"Red", std::nullopt, {}, {}};
  red.chars.fill = "Red";
  styles_mut(doc).character = {bang, red};
  ParaFormat f = test::body_format();
  f.para.hyphenate = false;
  f.para.grepStyles = std::vector<GrepStyle>{{"Red", pattern}, {"Bang", "!"}};
  const Id story = test::add_frame(doc, 0, {0, 0, 2400, 2400}, text, 1, f).second;
  const ComposedStory composed = compose_story(doc, story, {});
  EXPECT_FALSE(composed.overset);
  std::map<std::uint64_t, std::string> fills;
  for (const ComposedFrame& frame : composed.frames)
    for (const ComposedLine& line : frame.lines)
      for (const GlyphCluster& g : line.clusters)
        if (g.textLength > 0) fills[g.textStart] = composed.runStyles.at(g.styleIndex).fill;
  return fills;
}

TEST(GrepStyles, HostilePatternInAParagraphStyleStillComposes) {
  std::string text;
  for (int w = 0; w < 250; ++w) text += std::string(40, 'a') + " ";
  text += "!";
  const std::map<std::uint64_t, std::string> fills = grep_style_fills(text, "(a+)+$");
  EXPECT_EQ(fills.at(text.size() - 1), "Blue");
  EXPECT_EQ(fills.at(0), "[Black]");
  EXPECT_EQ(fills.at(text.size() - 3), "[Black]");
}

TEST(GrepStyles, NestedRepetitionAndBackReferencesAreBoundedToo) {
  const std::string text = std::string(5'000, 'x') + "y";
  for (const char* pattern : {"(x|x)*z", "(x*)*z", "^(x+x+)+z", "(x+)\\1+z"})
    EXPECT_EQ(grep_only(text, {{"S", pattern}}), Overlays{}) << pattern;
}

// The paragraph's budget grows with its length: a sensible pattern styles
// every match of a long paragraph, while one that backtracks over each
// short line of a story gives up on each within that line's budget.
TEST(GrepStyles, EachParagraphSearchesWithinABudgetOfItsLength) {
  std::string words;
  for (int i = 0; i < 20'000; ++i) words += "word ";
  EXPECT_EQ(grep_only(words, {{"W", "\\b\\w+\\b"}}).size(), 20'000u);
  EXPECT_EQ(grep_only(words, {{"S", "(?:word ){3}"}}).size(), 6'666u);
  const std::string line = "many words stand on this line of the long story here.";
  EXPECT_EQ(grep_only(line, {{"S", "^(\\w+\\s?)*$"}, {"Stop", "\\.$"}}), (Overlays{{52, 53, "Stop"}}));
  EXPECT_EQ(grep_only("few words here", {{"S", "^(\\w+\\s?)*$"}}), (Overlays{{0, 14, "S"}}));
}

// A rule that reads ahead to the paragraph's end from every word takes
// time in the square of the paragraph's length at every start position's
// share of PCRE2's limit. Its work is counted over all start positions: on
// a long paragraph it stops within the paragraph's budget and styles
// nothing there (not a first stretch), while on a short one it applies.
TEST(GrepStyles, ARuleThatReadsToTheParagraphEndFromEveryWordStopsWithinItsBudget) {
  const GrepStyle ahead{"A", "\\w(?=[\\s\\S]*(?:@|#))"};
  std::string text;
  while (text.size() < 200'000) text += "words over a long paragraph ";
  text += "@";
  Overlays out;
  const GrepStyleRun run = apply_grep_style(ahead, text, 0, text.size(), out);
  EXPECT_TRUE(run.stopped);
  EXPECT_EQ(out, Overlays{});
  // Stopped by the budget, not by PCRE2's limit at one start position.
  EXPECT_EQ(run.work, grep_paragraph_budget(text.size()));
  // The same rule where it is cheap: each word character before the "@".
  EXPECT_EQ(grep_only("ab c@ d", {ahead}), (Overlays{{0, 1, "A"}, {1, 2, "A"}, {3, 4, "A"}}));
  // Stopped in one paragraph, the rule still applies in the next.
  const std::string two = text + "\nab@";
  EXPECT_EQ(grep_only(two, {ahead}, 0, text.size() + 1), Overlays{});
  EXPECT_EQ(grep_only(two, {ahead}, text.size() + 1, two.size()),
            (Overlays{{text.size() + 1, text.size() + 2, "A"}, {text.size() + 2, text.size() + 3, "A"}}));
}

// Ordinary rules over a long paragraph of long words style every match, as
// before the work was counted. `\w+(?=,)` tries every tail of each word
// (work in the square of the word's length): with words of 34 letters it
// is the costliest here, at about three quarters of the budget.
TEST(GrepStyles, OrdinaryRulesOverALongParagraphStyleEveryMatch) {
  std::string text;
  std::size_t words = 0;
  while (text.size() < 300'000) {
    text += "Donaudampfschifffahrtsgesellschaft 1234, Kapitaenswitwe 56 ";
    words += 4;
  }
  struct Case {
    const char* pattern;
    std::size_t want;
  };
  const std::vector<Case> cases = {
      {"\\d+", words / 2},
      {"\\w+(?=,)", words / 4},
      {"\\b[A-Z]\\w*\\b", words / 2},
      {"(?i)\\b(?:kapitaenswitwe|matrose|schiff|hafen)\\b", words / 4},
      {"[^,]+,", words / 4},
      {"\\s\\d{2}\\s", words / 4},
  };
  for (const Case& c : cases) {
    Overlays out;
    const GrepStyleRun run = apply_grep_style({"S", c.pattern}, text, 0, text.size(), out);
    EXPECT_FALSE(run.stopped) << c.pattern;
    EXPECT_EQ(out.size(), c.want) << c.pattern;
    EXPECT_LT(run.work, grep_paragraph_budget(text.size())) << c.pattern;
  }
}

// Through composition: a long paragraph whose style carries the reading-
// ahead rule composes, the rule styling nothing in it and the rule after it
// still applying; the short paragraph after it gets the rule.
TEST(GrepStyles, ALongParagraphWithARuleThatReadsAheadComposes) {
  std::string text;
  while (text.size() < 50'000) text += "words over a long paragraph ";
  text += "!@\nab@";
  const std::map<std::uint64_t, std::string> fills = grep_style_fills(text, "\\w(?=[\\s\\S]*(?:@|#))");
  const std::size_t bang_at = text.find('!');
  EXPECT_EQ(fills.at(0), "[Black]");
  EXPECT_EQ(fills.at(bang_at - 2), "[Black]");
  EXPECT_EQ(fills.at(bang_at), "Blue");
  EXPECT_EQ(fills.at(text.size() - 3), "Red");
  EXPECT_EQ(fills.at(text.size() - 2), "Red");
}

TEST(GrepStyles, EachThreadCompilesItsOwnPatterns) {
  const std::string text = "one 22 three";
  Overlays other;
  std::thread t([&] { other = grep_only(text, {{"D", "\\d+"}}); });
  t.join();
  EXPECT_EQ(other, (Overlays{{4, 6, "D"}}));
  EXPECT_EQ(grep_only(text, {{"D", "\\d+"}}), other);
}

TEST(NestedLineStyles, LinesMapToTextRanges) {
  // Three lines of clusters 0-3, 4-7, 8-9 over "aaaa bbbb cc" (offsets =
  // cluster indices plus a paragraph start of 100; cluster 4 is at 105).
  std::vector<std::uint64_t> offsets;
  for (std::uint64_t i = 0; i < 10; ++i) offsets.push_back(100 + i + (i >= 4 ? 1 : 0) + (i >= 8 ? 1 : 0));
  const std::vector<std::size_t> ends = {4, 8, 10};
  const std::uint64_t ps = 100, pe = 112;
  struct Case {
    const char* name;
    std::vector<NestedLineStyle> styles;
    Overlays want;
  };
  const std::vector<Case> cases = {
      {"two lines, then a zero stops the list", {{"A", 2}, {"B", 0}, {"C", 1}}, {{100, 110, "A"}}},
      {"more lines than the paragraph has cover it all", {{"A", 5}}, {{100, 112, "A"}}},
      {"one line each", {{"A", 1}, {"B", 1}, {"C", 1}}, {{100, 105, "A"}, {105, 110, "B"}, {110, 112, "C"}}},
      {"[None] uses up its lines without an overlay", {{"[None]", 1}, {"B", 1}}, {{105, 110, "B"}}},
      {"an empty name uses up its lines too", {{"", 2}, {"B", 4}}, {{110, 112, "B"}}},
      {"styles after the last line give nothing", {{"A", 3}, {"B", 1}}, {{100, 112, "A"}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(nested_line_style_overlays(c.styles, ends, offsets, ps, pe), c.want) << c.name;
  EXPECT_EQ(nested_line_style_overlays({{"A", 1}}, {}, {}, 5, 5), Overlays{}) << "no lines";
}

// Through the shaper: paragraph < overlay style < the run's own style <
// the run's overrides, and later overlays over earlier ones.
TEST(StyleOverlays, ApplyUnderTheRunsOwnFormatting) {
  static auto cat = build_font_catalogue(std::vector<std::filesystem::path>{});
  const FontSet fonts{cat.get(), nullptr};
  Styles styles;
  CharacterStyle red{"Red", std::nullopt, {}, {}};
  red.chars.fill = "Red";
  red.chars.size = 20.0;
  CharacterStyle big{"Big", std::nullopt, {}, {}};
  big.chars.size = 30.0;
  CharacterStyle blue{"Blue", std::nullopt, {}, {}};
  blue.chars.fill = "Blue";
  styles.character = {red, big, blue};

  Story story = story_new(1);
  story.text = "aaa bbb ccc";
  story.chars = {CharRun{4, {}}, CharRun{4, CharFormat{"Big", {}}}, CharRun{3, {}}};
  story.chars.mut()[2].format.over.size = 8.0;
  const CharProps para;
  ClusterStyleTable table;
  const std::vector<GrepStyle> grep = {{"Red", "a+ b+ c"}, {"Blue", "b"}, {"Nowhere", "cc$"}};
  ShapedRun run = shape_run(fonts, styles, story, 0, story.text.size(), para, TextShapingSettings{},
                            StoryShapeContext{}, table, {}, grep, {}, apply_style_overlays);
  auto style_at = [&](std::uint64_t offset) -> const ClusterStyle& {
    for (const auto& c : run.clusters)
      if (c.textOffset == offset) return table.styles.at(c.styleIndex);
    throw std::runtime_error("no cluster");
  };
  struct Case {
    std::uint64_t offset;
    const char* fill;
    double size;
  };
  const std::vector<Case> cases = {
      {0, "Red", 20},     // the overlay's style over the paragraph
      {4, "Blue", 30},    // the later overlay; the run's style sets the size
      {8, "Red", 8},      // the run's override beats the overlay's size
      {9, "[Black]", 8},  // "Nowhere" names no style: nothing applied
  };
  for (const Case& c : cases) {
    EXPECT_EQ(style_at(c.offset).fill, c.fill) << c.offset;
    EXPECT_EQ(style_at(c.offset).size, c.size) << c.offset;
  }
}

}  // namespace
}  // namespace pm
