#include "compose/linebreak.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "compose/cluster.h"
#include "compose/hyphen/hyphenate.h"
#include "compose/kinsoku.h"
#include "compose/run_shape.h"
#include "fonts/catalogue.h"
#include "fonts/glyphs.h"
#include "fonts/style_lookup.h"

namespace pm {
namespace {

const FontFace& default_face() { return static_face_ref(compiled_in_default_face()); }

// A paragraph of clusters with fixed advances: one cluster per character,
// `adv` points wide, word spaces `space` wide, all at 10 pt in the default
// face. A '|' is no cluster: it marks a hyphenation point after the
// character before it.
struct Para {
  std::vector<ShapedCluster> cl;
  std::vector<std::uint8_t> hy;
};

Para para(std::string_view text, double adv = 5, double space = 2.5) {
  Para p;
  const FontFace& face = default_face();
  for (auto [offset, cp] : utf8::chars(text)) {
    if (cp == U'|') {
      p.hy.back() = 1;
      continue;
    }
    ShapedCluster c;
    c.face = &face;
    c.textOffset = offset;
    c.textLength = utf8::encode(cp).size();
    c.ch = cp;
    c.fontSize = 10;
    c.unitsScale = 10 / face.units_per_em;
    c.spaceWidth = space;
    c.advance = (cp == U' ' || (cp >= 0x2002 && cp <= 0x200A)) ? space
                : (cp == 0x2028 || cp == 0xAD)                 ? 0
                                                               : adv;
    p.cl.push_back(c);
    p.hy.push_back(0);
  }
  return p;
}

using Breaker = std::vector<LineBreak> (*)(std::span<const ShapedCluster>, std::span<const std::uint8_t>,
                                           const BreakParams&, LineWidth);
Breaker single = break_lines_single;
Breaker total_fit = break_lines_total_fit;

std::vector<LineBreak> run(Breaker brk, const Para& p, const BreakParams& params, double width) {
  auto w = [width](std::size_t) { return width; };
  return brk(p.cl, p.hy, params, w);
}

// The lines as text ('-' added at hyphenated ends, '/' marks a forced line).
std::vector<std::string> texts(const Para& p, const std::vector<LineBreak>& lines) {
  std::vector<std::string> out;
  for (const LineBreak& l : lines) {
    std::string s;
    for (std::size_t i = l.start; i < l.end; ++i) {
      std::uint32_t ch = p.cl[i].ch;
      if (ch == 0x2028)
        s += "<LS>";
      else if (ch != 0xAD)
        utf8::append(s, ch);
    }
    if (l.hyphenated) s += "-";
    if (l.forced) s += "/";
    out.push_back(s);
  }
  return out;
}

BreakParams ragged() {
  BreakParams b;
  b.raggedStretch = 20;
  return b;
}

BreakParams justified() {
  BreakParams b;
  b.justify = true;
  b.wordSpaceMin = 0.5;
  b.wordSpaceDesired = 1;
  b.wordSpaceMax = 2;
  return b;
}

using Lines = std::vector<LineBreak>;
using Texts = std::vector<std::string>;

// --- rules --------------------------------------------------------------------

TEST(LineBreakRules, KinsokuSetsAreTheBuiltInOnes) {
  EXPECT_EQ(utf8::count_chars(KINSOKU_NO_START), 58u);
  EXPECT_EQ(KINSOKU_NO_START.size(), 156u);
  EXPECT_EQ(utf8::count_chars(KINSOKU_NO_END), 14u);
  EXPECT_EQ(KINSOKU_NO_END.size(), 36u);
  for (auto [o, cp] : utf8::chars(KINSOKU_NO_START)) EXPECT_TRUE(in_kinsoku_no_start(cp)) << o;
  for (auto [o, cp] : utf8::chars(KINSOKU_NO_END)) EXPECT_TRUE(in_kinsoku_no_end(cp)) << o;
  EXPECT_FALSE(in_kinsoku_no_start(U'あ'));
  EXPECT_FALSE(in_kinsoku_no_end(U')'));
  EXPECT_TRUE(in_kinsoku_no_start(U'}'));
  EXPECT_TRUE(in_kinsoku_no_end(U'{'));
}

TEST(LineBreakRules, CjkRuleByLanguageAndKoreanSetting) {
  struct Case {
    char32_t a;
    const char* la;
    char32_t b;
    const char* lb;
    bool korean;
    bool allowed;
  };
  const Case cases[] = {
      {U'中', "zh-Hant", U'文', "zh-Hant", false, true},
      {U'中', "ko-KR", U'文', "ko-KR", false, false},
      {U'中', "ko-KR", U'文', "ko-KR", true, true},
      {U'中', "ko", U'文', "", false, true},      // the second is not Korean-bound
      {U'中', "kor", U'文', "kor", false, true},  // primary subtag must be exactly "ko"
      {U'한', "", U'국', "", false, false},       // Hangul is always Korean-bound
      {U'한', "", U'국', "", true, true},
      {U'a', "", U'中', "", false, true},
      {U'a', "", U'b', "", true, false},
      {U'a', "", U'한', "", false, false},
      {U'。', "", U'a', "", false, true},
  };
  for (const Case& c : cases) {
    ShapedCluster a, b;
    a.ch = c.a;
    b.ch = c.b;
    if (*c.la) a.language = c.la;
    if (*c.lb) b.language = c.lb;
    EXPECT_EQ(cjk_break_allowed(a, b, c.korean), c.allowed)
        << std::uint32_t(c.a) << " " << std::uint32_t(c.b);
  }
}

TEST(LineBreakRules, HyphenWidthAndProtrusion) {
  const FontFace& face = default_face();
  ShapedCluster c;
  c.face = &face;
  c.unitsScale = 12 / face.units_per_em;
  EXPECT_DOUBLE_EQ(hyphen_width(c), c.unitsScale * glyph_advance(face, glyph_for_char(face, '-')));
  EXPECT_GT(hyphen_width(c), 0);
  ShapedCluster none;  // no face
  none.unitsScale = 1;
  EXPECT_EQ(hyphen_width(none), 0);

  ShapedCluster dot;
  dot.ch = '.';
  dot.advance = 2;
  dot.hang = 3;
  EXPECT_EQ(right_protrusion(dot, true), 3);
  dot.hang = 0;
  EXPECT_EQ(right_protrusion(dot, true), 2);
  EXPECT_EQ(right_protrusion(dot, false), 0);
  EXPECT_EQ(left_protrusion(dot), 0);
  struct Case {
    char32_t ch;
    double right, left;
  };
  for (Case k : {Case{'!', 0.2, 0}, Case{'"', 1, 1}, Case{'(', 0, 0.1}, Case{')', 0.1, 0},
                 Case{'*', 0.3, 0.3}, Case{0xAD, 0.75, 0.75}, Case{';', 0.5, 0}, Case{'T', 0.05, 0.05},
                 Case{'o', 0.03, 0.03}, Case{0x2014, 0.5, 0.5}, Case{0x201C, 1, 1}, Case{'x', 0, 0}}) {
    ShapedCluster g;
    g.ch = k.ch;
    g.advance = 10;
    EXPECT_DOUBLE_EQ(right_protrusion(g, true), 10 * k.right) << std::uint32_t(k.ch);
    EXPECT_DOUBLE_EQ(left_protrusion(g), 10 * k.left) << std::uint32_t(k.ch);
  }
}

// --- both breakers --------------------------------------------------------------

class BothBreakers : public ::testing::TestWithParam<Breaker> {};
INSTANTIATE_TEST_SUITE_P(LineBreak, BothBreakers, ::testing::Values(single, total_fit),
                         [](const auto& info) { return info.param == single ? "Single" : "TotalFit"; });

TEST_P(BothBreakers, EmptyParagraphAndLineSeparators) {
  struct Case {
    const char* text;
    Lines lines;
  };
  const Case cases[] = {
      {"", {{0, 0, 0, false, true}}},
      {"ab  ", {{0, 2, 4, false, true}}},
      {"ab\u2028", {{0, 3, 3, false, true}, {3, 3, 3, false, true}}},
      {"ab\u2028cd", {{0, 3, 3, false, true}, {3, 5, 5, false, true}}},
      {"\u2028", {{0, 1, 1, false, true}, {1, 1, 1, false, true}}},
      {"ab \u2028 cd", {{0, 4, 5, false, true}, {5, 7, 7, false, true}}},
      {"a\ue003b", {{0, 2, 2, false, true}, {2, 3, 3, false, true}}},
  };
  for (const Case& c : cases) {
    for (BreakParams params : {ragged(), justified()})
      EXPECT_EQ(run(GetParam(), para(c.text), params, 100), c.lines) << c.text;
  }
}

TEST_P(BothBreakers, GoldenRaggedParagraph) {
  Para p = para("aaa bbb ccc ddd");
  Lines lines = run(GetParam(), p, ragged(), 40);
  EXPECT_EQ(lines, (Lines{{0, 7, 8, false, false}, {8, 15, 15, false, true}}));
}

TEST_P(BothBreakers, KinsokuInKanaWithoutSpaces) {
  // A line may not start with 。 nor end with 「: each line gives up one kana.
  Para p = para("あいうえお。かき", 10);
  EXPECT_EQ(texts(p, run(GetParam(), p, ragged(), 50)), (Texts{"あいうえ", "お。かき/"}));
  Para q = para("あいう「えおか", 10);
  EXPECT_EQ(texts(q, run(GetParam(), q, ragged(), 40)), (Texts{"あいう", "「えおか/"}));
  // Korean text does not break between Hangul without koreanCharBreaks.
  Para k = para("한국어 문장", 10, 5);
  BreakParams params = ragged();
  EXPECT_EQ(texts(k, run(GetParam(), k, params, 40)), (Texts{"한국어", "문장/"}));
  params.koreanCharBreaks = true;
  EXPECT_EQ(texts(k, run(GetParam(), k, params, 22)),
            GetParam() == single ? (Texts{"한국", "어", "문장/"}) : (Texts{"한", "국어", "문장/"}));
}

TEST_P(BothBreakers, BreakAfterHyphenCharacterDrawsNoHyphen) {
  Para p = para("well-known at");
  Lines lines = run(GetParam(), p, ragged(), 38);
  EXPECT_EQ(texts(p, lines), (Texts{"well-", "known at/"}));
  EXPECT_FALSE(lines[0].hyphenated);
}

TEST_P(BothBreakers, HyphenationPointUsedOnlyWhenTheHyphenFits) {
  Para p = para("aa bbb|bbb");
  const double h = hyphen_width(p.cl[0]);
  ASSERT_GT(h, 2);
  ASSERT_LT(h, 4.5);
  EXPECT_EQ(texts(p, run(GetParam(), p, ragged(), 27.5 + h + 0.5)), (Texts{"aa bbb-", "bbb/"}));
  EXPECT_EQ(texts(p, run(GetParam(), p, ragged(), 27.5 + h - 0.5)), (Texts{"aa", "bbbbbb/"}));
}

TEST_P(BothBreakers, HyphenationZoneKeepsTheWordWhole) {
  Para p = para("aa bbb|bbb");
  const double h = hyphen_width(p.cl[0]);
  BreakParams params = ragged();
  params.hyphZone = 15;  // the word starts 17.5 + h before the measure
  EXPECT_EQ(texts(p, run(GetParam(), p, params, 27.5 + h + 0.5)), (Texts{"aa bbb-", "bbb/"}));
  params.hyphZone = 25;
  EXPECT_EQ(texts(p, run(GetParam(), p, params, 27.5 + h + 0.5)), (Texts{"aa", "bbbbbb/"}));
}

TEST_P(BothBreakers, HyphenLimitBoundsConsecutiveHyphenatedLines) {
  Para p = para("ab|cd|ef|gh|ij ab|cd|ef|gh|ij ab|cd|ef|gh|ij ab|cd|ef|gh|ij ab|cd|ef|gh|ij");
  auto longest_run = [](const Lines& lines) {
    int run = 0, most = 0;
    for (const LineBreak& l : lines) {
      run = l.hyphenated ? run + 1 : 0;
      most = std::max(most, run);
    }
    return most;
  };
  BreakParams params = ragged();
  params.hyphenPenalty = -1000;  // makes total fit hyphenate wherever it can
  EXPECT_GE(longest_run(run(GetParam(), p, params, 37)), 3);
  params.hyphLimit = 2;
  Lines limited = run(GetParam(), p, params, 37);
  EXPECT_LE(longest_run(limited), 2);
  EXPECT_GE(longest_run(limited), 1);
}

TEST_P(BothBreakers, JustifiedLinesShrinkRaggedLinesDoNot) {
  Para p = para("aaa bbb ccc");  // 50 points
  EXPECT_EQ(texts(p, run(GetParam(), p, ragged(), 48)), (Texts{"aaa bbb", "ccc/"}));
  EXPECT_EQ(texts(p, run(GetParam(), p, justified(), 48)), (Texts{"aaa bbb ccc/"}));
  // Two spaces may give up 1.25 points each, not more.
  EXPECT_EQ(texts(p, run(GetParam(), p, justified(), 47)), (Texts{"aaa bbb", "ccc/"}));
}

TEST_P(BothBreakers, OpticalMarginLetsPunctuationHang) {
  Para p = para("aaaa bb.");  // 37.5 points, of which 5 a full stop
  BreakParams params = ragged();
  EXPECT_EQ(texts(p, run(GetParam(), p, params, 33)), (Texts{"aaaa", "bb./"}));
  params.opticalMargin = true;
  EXPECT_EQ(texts(p, run(GetParam(), p, params, 33)), (Texts{"aaaa bb./"}));
  // An opening quotation mark hangs into the left margin.
  Para q = para("\u201Caaaa bbb");  // 5 + 20 + 2.5 + 15
  params.opticalMargin = false;
  EXPECT_EQ(texts(q, run(GetParam(), q, params, 38)), (Texts{"\u201Caaaa", "bbb/"}));
  params.opticalMargin = true;
  EXPECT_EQ(texts(q, run(GetParam(), q, params, 38)), (Texts{"\u201Caaaa bbb/"}));
}

TEST_P(BothBreakers, WordSpacesThatMayNotBreak) {
  // U+00A0 is measured as a letter; a noBreak space gives no break either.
  Para p = para("aa\u00A0bb cc");
  p.cl[2].advance = 2.5;
  EXPECT_EQ(texts(p, run(GetParam(), p, ragged(), 27)), (Texts{"aa\u00A0bb", "cc/"}));
  Para q = para("aa bb cc");
  q.cl[2].noBreak = true;
  EXPECT_EQ(texts(q, run(GetParam(), q, ragged(), 27)), (Texts{"aa bb", "cc/"}));
  // An ideographic space is a word space only when the paragraph says so.
  Para r = para("aa\u3000bb", 5, 10);
  r.cl[2].advance = 10;
  EXPECT_EQ(texts(r, run(GetParam(), r, ragged(), 25)), (Texts{"aa\u3000", "bb/"}));
  for (ShapedCluster& c : r.cl) c.ideographicSpaceIsSpace = true;
  EXPECT_EQ(texts(r, run(GetParam(), r, ragged(), 25)), (Texts{"aa", "bb/"}));
}

// --- single line only -----------------------------------------------------------------

TEST(SingleLineBreaker, OverlongWordIsCutOrRunsOn) {
  Para p = para("abcdefghij");
  EXPECT_EQ(run(single, p, ragged(), 22),
            (Lines{{0, 4, 4, false, false}, {4, 8, 8, false, false}, {8, 10, 10, false, true}}));
  for (ShapedCluster& c : p.cl) c.breakClass = 0;
  EXPECT_EQ(run(single, p, ragged(), 22), (Lines{{0, 10, 10, false, true}}));
  // The emergency cut respects kinsoku: not before the full stop.
  Para q = para("abc.defg");
  EXPECT_EQ(texts(q, run(single, q, ragged(), 17)), (Texts{"ab", "c.d", "efg/"}));
}

TEST(SingleLineBreaker, SoftHyphenIsAnOrdinaryCluster) {
  Para p = para("abc\u00ADdef");
  EXPECT_EQ(texts(p, run(single, p, ragged(), 22)), (Texts{"abcd", "ef/"}));
}

// --- total fit only -------------------------------------------------------------------

TEST(TotalFitBreaker, OverlongWordGetsAnOverfullLine) {
  Para p = para("aa abcdefghijkl bb");
  EXPECT_EQ(texts(p, run(total_fit, p, ragged(), 30)), (Texts{"aa", "abcdefghijkl", "bb/"}));
  // A paragraph of one such word: one line, ended by the emergency rule, not forced.
  Para q = para("abcdefghijkl");
  EXPECT_EQ(run(total_fit, q, ragged(), 30), (Lines{{0, 12, 12, false, false}}));
}

TEST(TotalFitBreaker, SoftHyphenBreaksWithAHyphen) {
  Para p = para("abc\u00ADdef ghi");
  Lines lines = run(total_fit, p, ragged(), 22);
  EXPECT_EQ(texts(p, lines), (Texts{"abc-", "def", "ghi/"}));
  EXPECT_EQ(lines[0], (LineBreak{0, 4, 4, true, false}));
}

TEST(TotalFitBreaker, LinesOfDistantFitnessAreAvoidedNextToEachOther) {
  // Greedy filling puts a decent line after a very loose one; total fit pays
  // for a loose middle line instead.
  Para p = para("aaa bbbbbbb c ddd");
  EXPECT_EQ(texts(p, run(single, p, ragged(), 50)), (Texts{"aaa", "bbbbbbb c", "ddd/"}));
  EXPECT_EQ(texts(p, run(total_fit, p, ragged(), 50)), (Texts{"aaa", "bbbbbbb", "c ddd/"}));
}

TEST(TotalFitBreaker, BalancedKeepsTheLineCountAndNarrowsTheLines) {
  Para p = para("aaa bbb ccc ddd eee fff");
  EXPECT_EQ(texts(p, run(total_fit, p, ragged(), 100)), (Texts{"aaa bbb ccc ddd eee", "fff/"}));
  EXPECT_EQ(texts(p, run(break_lines_balanced, p, ragged(), 100)), (Texts{"aaa bbb ccc", "ddd eee fff/"}));
  // An inner forced line is never balanced.
  Para q = para("aaa bbb\u2028ccc ddd eee fff ggg hhh iii jjj kkk lll");
  EXPECT_EQ(run(break_lines_balanced, q, ragged(), 100), run(total_fit, q, ragged(), 100));
}

}  // namespace
}  // namespace pm

namespace pm {
namespace {

// --- golden English paragraphs ------------------------------------------------------
// Clusters carry the glyph advances of Source Serif 4 at 10 pt and the
// hyphenation points of the compiled-in US English data.

const FontFace& serif() {
  static FaceRef face = [] {
    static auto cat = build_font_catalogue({});
    return face_or_fallback(FontSet{cat.get(), nullptr}, "Source Serif 4", "Regular");
  }();
  return *face;
}

constexpr std::string_view kEnglish =
    "The committee agreed that the printing of the annual report should begin "
    "immediately, although several members questioned whether the extraordinary "
    "expenditure on typography was justified. Nevertheless, the manuscript went "
    "to the compositor on Tuesday afternoon.";

Para english(std::string_view text) {
  Para p;
  const FontFace& face = serif();
  const double scale = 10 / face.units_per_em;
  const double space = glyph_advance(face, glyph_for_char(face, ' ')) * scale;
  std::string word;
  std::size_t word_start = 0;
  auto end_word = [&] {
    if (word.empty()) return;
    HyphenationSettings hs{5, 2, 2, true};
    for (std::size_t pos : hyphenate_word_with_settings(word, hs)) p.hy[word_start + pos - 1] = 1;
    word.clear();
  };
  for (auto [offset, cp] : utf8::chars(text)) {
    ShapedCluster c;
    c.face = &face;
    c.textOffset = offset;
    c.ch = cp;
    c.fontSize = 10;
    c.unitsScale = scale;
    c.spaceWidth = space;
    c.advance = glyph_advance(face, glyph_for_char(face, cp)) * scale;
    const bool letter = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
    if (letter) {
      if (word.empty()) word_start = p.cl.size();
      utf8::append(word, cp);
    } else {
      end_word();
    }
    p.cl.push_back(c);
    p.hy.push_back(0);
  }
  end_word();
  return p;
}

TEST(GoldenParagraph, BothBreakers) {
  const Para p = english(kEnglish);
  BreakParams limit1 = ragged();
  limit1.hyphLimit = 1;
  BreakParams optical = limit1;
  optical.opticalMargin = true;
  struct Case {
    const char* name;
    Breaker breaker;
    BreakParams params;
    Texts lines;
  };
  const Texts greedy = {"The committee agreed that the",
                        "printing of the annual report",
                        "should begin immediately, al-",
                        "though several members ques-",
                        "tioned whether the extraordinary",
                        "expenditure on typography was",
                        "justified. Nevertheless, the man-",
                        "uscript went to the compositor",
                        "on Tuesday afternoon./"};
  const Case cases[] = {
      {"single ragged", single, ragged(), greedy},
      {"total fit ragged", total_fit, ragged(), greedy},
      // clang-format off
      {"single justified", single, justified(),
       {"The committee agreed that the", "printing of the annual report", "should begin immediately, al-",
        "though several members ques-", "tioned whether the extraordinary", "expenditure on typography was",
        "justified. Nevertheless, the manu-", "script went to the compositor on", "Tuesday afternoon./"}},
      {"total fit justified", total_fit, justified(),
       {"The committee agreed that the", "printing of the annual report", "should begin immediately, al-",
        "though several members ques-", "tioned whether the extraordinary", "expenditure on typography was",
        "justified. Nevertheless, the man-", "uscript went to the compositor on", "Tuesday afternoon./"}},
      {"total fit, one hyphen in a row", total_fit, limit1,
       {"The committee agreed that", "the printing of the annual re-", "port should begin immediately,",
        "although several members ques-", "tioned whether the extraordinary", "expenditure on typography was",
        "justified. Nevertheless, the man-", "uscript went to the compositor", "on Tuesday afternoon./"}},
      {"total fit, optical margins", total_fit, optical,
       {"The committee agreed that", "the printing of the annual re-", "port should begin immediately,",
        "although several members ques-", "tioned whether the extraordinary", "expenditure on typography was",
        "justified. Nevertheless, the manu-", "script went to the compositor on", "Tuesday afternoon./"}},
      {"balanced", break_lines_balanced, ragged(),
       {"The committee agreed that the", "printing of the annual report", "should begin immediately, al-",
        "though several members ques-", "tioned whether the extraordi-", "nary expenditure on typography",
        "was justified. Nevertheless, the", "manuscript went to the compos-", "itor on Tuesday afternoon./"}},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(texts(p, run(c.breaker, p, c.params, 150)), c.lines) << c.name;
}

// Lines of changing widths, and glyphs that pull back: the breaker may not
// assume that a later line or a later node is the longer one.
TEST(GoldenParagraph, LinesOfChangingWidths) {
  Para p = english(kEnglish);
  for (std::size_t i = 0; i < p.cl.size(); i += 7)
    if (p.cl[i].ch != ' ') p.cl[i].advance = -1.5;  // a kerned-back glyph
  const double widths[] = {110, 170, 130, 160, 100, 150};
  auto changing = [&](std::size_t k) { return widths[k % std::size(widths)]; };
  BreakParams letters = justified();
  letters.letterSpaceMax = 0.1;
  letters.letterSpaceMin = -0.05;
  struct Case {
    const char* name;
    BreakParams params;
    Texts lines;
  };
  const Case cases[] = {
      // clang-format off
      {"justified", justified(),
       {"The committee agreed that the", "printing of the annual report should begin im-",
        "mediately, although several members", "questioned whether the extraordinary ex-",
        "penditure on typography", "was justified. Nevertheless, the manuscript",
        "went to the compositor on Tues-", "day afternoon./"}},
      {"ragged", ragged(),
       {"The committee agreed that", "the printing of the annual report should be-",
        "gin immediately, although several", "members questioned whether the extraor-", "dinary expenditure on",
        "typography was justified. Nevertheless,", "the manuscript went to the",
        "compositor on Tuesday afternoon./"}},
      {"letter spacing", letters,
       {"The committee agreed that the", "printing of the annual report should begin im-",
        "mediately, although several members", "questioned whether the extraordinary ex-",
        "penditure on typography", "was justified. Nevertheless, the manuscript",
        "went to the compositor on Tues-", "day afternoon./"}},
      // clang-format on
  };
  for (const Case& c : cases) {
    EXPECT_EQ(texts(p, break_lines_total_fit(p.cl, p.hy, c.params, LineWidth(changing))), c.lines) << c.name;
  }
}

TEST(GoldenParagraph, ShapedByRunShaping) {
  static auto catalogue = build_font_catalogue({});
  Story story;
  story.text = std::string(kEnglish);
  CharRun r;
  r.len = story.text.size();
  story.chars.push_back(r);
  CharProps props;
  props.fontFamily = "Source Serif 4";
  props.size = 10;
  ClusterStyleTable table;
  Para p;
  p.cl = shape_run(FontSet{catalogue.get(), nullptr}, Styles{}, story, 0, story.text.size(), props,
                   TextShapingSettings{}, StoryShapeContext{}, table, {}, {}, {})
             .clusters;
  ASSERT_FALSE(p.cl.empty());
  // Hyphenation points by byte offset: a break after the character ending there.
  const Para chars = english(kEnglish);
  std::vector<std::uint8_t> after(story.text.size() + 1, 0);
  for (std::size_t i = 0; i < chars.cl.size(); ++i)
    if (chars.hy[i]) after[chars.cl[i].textOffset + utf8::encode(chars.cl[i].ch).size()] = 1;
  for (const ShapedCluster& c : p.cl)
    p.hy.push_back(c.textLength > 0 ? after[c.textOffset + c.textLength] : 0);

  Texts lines;
  for (const LineBreak& l : run(total_fit, p, ragged(), 150)) {
    double width = 0;
    for (std::size_t i = l.start; i < l.end; ++i) width += p.cl[i].advance;
    if (l.hyphenated) width += hyphen_width(p.cl[l.end - 1]);
    EXPECT_LE(width, 150) << l.start;
    std::string s = l.end > l.start
                        ? story.text.substr(p.cl[l.start].textOffset, p.cl[l.end - 1].textOffset +
                                                                          p.cl[l.end - 1].textLength -
                                                                          p.cl[l.start].textOffset)
                        : std::string();
    lines.push_back(s + (l.hyphenated ? "-" : "") + (l.forced ? "/" : ""));
  }
  // Kerning lets the seventh line take one more syllable than plain advances do.
  EXPECT_EQ(lines, (Texts{"The committee agreed that the", "printing of the annual report",
                          "should begin immediately, al-", "though several members ques-",
                          "tioned whether the extraordinary", "expenditure on typography was",
                          "justified. Nevertheless, the manu-", "script went to the compositor on",
                          "Tuesday afternoon./"}));
}

}  // namespace
}  // namespace pm
