#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "compose/hyphen/builtin.h"
#include "compose/hyphen/patterns.h"

namespace pm {
namespace {

using Values = std::vector<std::uint8_t>;

std::optional<Values> breaks(const HyphenationPatterns& p, std::string_view word) {
  std::u32string w;
  for (auto [offset, c] : utf8::chars(word)) w.push_back(c);
  return pattern_break_points(p, w);
}

TEST(HyphenPatterns, ReadsValuesAroundSymbols) {
  struct Case {
    const char* text;
    const char* word;
    std::optional<Values> expected;
  };
  const Case cases[] = {
      {"a4bil", "abil", Values{0, 4, 0, 0, 0}},
      // clang-format off
      {"a12b", "ab", Values{0, 2, 0}},              // of several digits the last counts
      {"a1b a3b", "ab", Values{0, 3, 0}},           // the later pattern replaces the earlier
      {"a3b a1b", "ab", Values{0, 1, 0}},
      {"1a 2b", "ab", Values{1, 2, 0}},
      {".a3 b4.", "ab", Values{0, 3, 4}},           // "." matches the word's ends only
      {".a3 b4.", "ba", Values{0, 0, 0}},
      {"a1b b3c", "xabcx", std::nullopt},     // x has no code
      {"x1y", "xyxy", Values{0, 1, 0, 1, 0}},
      {"é1t", "été", Values{0, 1, 0, 0}},           // symbols above U+007F
  };
  // clang-format on
  for (const Case& c : cases) {
    HyphenationPatterns p = parse_hyphenation_patterns(c.text);
    EXPECT_EQ(breaks(p, c.word), c.expected) << c.text << " / " << c.word;
  }
}

TEST(HyphenPatterns, UntouchedPositionsAreZeroAndTheAnswerHasNPlusOneValues) {
  HyphenationPatterns p = parse_hyphenation_patterns("b1c\n");
  EXPECT_EQ(breaks(p, "bc"), (Values{0, 1, 0}));
  EXPECT_EQ(breaks(p, "cccc"), (Values{0, 0, 0, 0, 0}));
  EXPECT_EQ(breaks(p, ""), (Values{0}));
  EXPECT_EQ(breaks(p, "bcbcbcbcbcbc")->size(), 13u);
}

TEST(HyphenPatterns, SkipsBadTokensAndCommentsAndReadsCodesInOrder) {
  HyphenationPatterns p = parse_hyphenation_patterns(
      "% a comment line x1x\n"
      "# another\n"
      "\n"
      "  \t abcdefghij1 k1l \xE3\x80\x80 m1n  \n"  // ten symbols: dropped; U+3000 separates
      "123\n");                                    // no symbol: dropped
  EXPECT_EQ(p.table.size(), 2u);
  EXPECT_EQ(p.maxLength, 2u);
  // Codes are handed out in order of first appearance, even to the symbols
  // of a dropped token; "." keeps 1.
  EXPECT_EQ(p.asciiCodes['.'], 1);
  EXPECT_EQ(p.asciiCodes['a'], 2);
  EXPECT_EQ(p.asciiCodes['j'], 11);
  EXPECT_EQ(p.asciiCodes['k'], 12);
  EXPECT_EQ(p.asciiCodes['x'], 0);
  EXPECT_EQ(p.nextCode, 16);
  EXPECT_EQ(breaks(p, "kl"), (Values{0, 1, 0}));
  EXPECT_EQ(breaks(p, "mn"), (Values{0, 1, 0}));
  // The key packs six bits a symbol, first symbol highest, with the length
  // in bits 58 to 63.
  const std::uint64_t kl = (12u << 6 | 13u) + (std::uint64_t{2} << 58);
  EXPECT_EQ(std::vector<std::uint8_t>(p.table.find(kl).begin(), p.table.find(kl).end()), (Values{0, 1, 0}));
}

TEST(HyphenPatterns, CrLfLoadsLikeLf) {
  const std::string lf = "% c\n.ab1c\nb2c3d\nhy3ph he2n\n";
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  HyphenationPatterns a = parse_hyphenation_patterns(lf), b = parse_hyphenation_patterns(crlf);
  EXPECT_EQ(a.table.size(), b.table.size());
  EXPECT_EQ(a.nextCode, b.nextCode);
  for (const char* w : {"abcd", "hyphen", "bcd"}) EXPECT_EQ(breaks(a, w), breaks(b, w)) << w;
  EXPECT_EQ(breaks(b, "abcd"), (Values{0, 0, 2, 3, 0}));
}

TEST(HyphenPatterns, ATokenNeedingACodeAboveSixtyTwoIsDropped) {
  // 61 distinct symbols take the codes 2 to 62.
  std::string text;
  for (char32_t c = 0x100; c < 0x100 + 61; ++c) text += utf8::encode(c) + "1 ";
  text += '\n';
  text += utf8::encode(0x100);
  text += "3z\n";  // z would need code 63
  HyphenationPatterns p = parse_hyphenation_patterns(text);
  EXPECT_EQ(p.table.size(), 61u);
  EXPECT_EQ(p.nextCode, 63);
  EXPECT_EQ(breaks(p, "z"), std::nullopt);
  EXPECT_EQ(breaks(p, utf8::encode(0x100)), (Values{0, 1}));
}

TEST(HyphenPatterns, ManyPatternsStayFindable) {
  // Enough patterns to make the table grow several times.
  std::string text;
  for (char a = 'a'; a <= 'z'; ++a)
    for (char b = 'a'; b <= 'z'; ++b) text += std::string{a, static_cast<char>('0' + (a + b) % 10), b, ' '};
  HyphenationPatterns p = parse_hyphenation_patterns(text);
  EXPECT_EQ(p.table.size(), 26u * 26u);
  EXPECT_EQ(breaks(p, "qz"), (Values{0, static_cast<std::uint8_t>(('q' + 'z') % 10), 0}));
}

// Our own counts for the set generated from Debian 12's hyphen-en-us
// (tools/hyphen/README.md).
TEST(HyphenPatterns, CompiledInSetHasItsCounts) {
  const HyphenationPatterns& p = hyphenation_patterns();
  EXPECT_EQ(p.table.size(), 7615u);
  EXPECT_EQ(p.maxLength, 9u);
  EXPECT_EQ(p.nextCode, 28);  // "." and a to z
  EXPECT_TRUE(p.wideCodes.empty());
  EXPECT_EQ(p.asciiCodes['\''], 0);
  EXPECT_EQ(&hyphenation_patterns(), &p);  // built once
  EXPECT_EQ(breaks(p, "hyphenation"), (Values{0, 0, 3, 0, 0, 2, 5, 4, 2, 0, 2, 0}));
}

}  // namespace
}  // namespace pm
