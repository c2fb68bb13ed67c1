#include "compose/lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "compose/compose_fixtures.h"
#include "compose/composer.h"
#include "compose/font_runs.h"
#include "compose/prepare.h"
#include "doc/edit/style_ops.h"
#include "doc/text/story_edit.h"
#include "fonts/glyphs.h"
#include "fonts/style_lookup.h"

namespace pm {
namespace {

using test::clusters_of;
using test::ClusterWidths;

struct Setting {
  LineGeometry geometry{0, 100, 0};
  bool last = false;
  bool hyphen = false;
  bool leftPage = false;
  ParagraphBidi bidi;
};

BuiltLine set_line(const std::vector<ShapedCluster>& cl, const ParaProps& para, const Setting& s = {}) {
  return build_paragraph_lines(cl, 0, cl.size(), s.hyphen, s.geometry, para, paragraph_break_params(para, 10),
                               s.last, s.leftPage, s.bidi);
}

// x of the glyph standing for the text at `offset`.
double x_at(const BuiltLine& line, std::uint64_t offset) {
  for (const GlyphCluster& g : line.clusters)
    if (g.textStart == offset && g.textLength > 0) return g.x;
  ADD_FAILURE() << "no glyph at " << offset;
  return NAN;
}

TEST(LineTabs, TabStops) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<TabStop> tabs;
    std::uint64_t probe;  // text offset of the glyph whose x is checked
    double x;
    double glyph = 10;
    double left = 0;
  };
  const std::vector<Case> cases = {
      {"a tab at 36 goes to 72", "abc\tX", {}, 4, 72, 12},
      {"a tab before 36 goes to 36", "ab\tX", {}, 3, 36},
      // clang-format off
      {"a stop must lie beyond x + 0.01",
       "a\tX",
       {{36, TabAlign::Left, "", ""}, {50, TabAlign::Left, "", ""}},
       2,
       50,
       35.995},
      {"left stop", "a\tX", {{100, TabAlign::Left, "", ""}}, 2, 100},
      {"center stop", "a\tXY", {{100, TabAlign::Center, "", ""}}, 2, 90},
      {"right stop", "a\tXY", {{100, TabAlign::Right, "", ""}}, 2, 80},
      {"right stop, segment wider than the room: not pulled left",
       "a\tXYZWVUTSR",
       {{100, TabAlign::Right, "", ""}},
       2,
       10},
      {"the segment ends at the next tab", "a\tXY\tZ", {{100, TabAlign::Right, "", ""}}, 2, 80},
      {"char stop on a comma", "a\t12,5", {{100, TabAlign::Char, "", ","}}, 4, 100},
      {"char stop with no comma acts as a right stop", "a\t125", {{100, TabAlign::Char, "", ","}}, 2, 70},
      {"char stop with no character aligns on a full stop",
       "a\t1.5",
       {{100, TabAlign::Char, "", ""}},
       3,
       100},
      {"stops count from the tab origin, not the indent", "a\tX", {}, 2, 36, 10, 10},
      {"two tabs on default stops", "a\tb\tX", {}, 4, 72},
      {"right-indent tab sends the rest to the right edge", "a\uE006XY", {}, 4, 80},
  };
  // clang-format on
  for (const auto& c : cases) {
    ParaProps p;
    p.tabs = c.tabs;
    Setting s;
    s.geometry = {c.left, 100, 0};
    EXPECT_NEAR(x_at(set_line(clusters_of(c.text, {c.glyph, 5}), p, s), c.probe), c.x, 1e-9) << c.name;
  }
}

TEST(LineTabs, LeadersLineUpAcrossLines) {
  ParaProps p;
  p.tabs = {{100, TabAlign::Left, ".", ""}};
  auto dot = clusters_of(".").front();
  const double W = glyph_advance(*dot.face, glyph_for_char(*dot.face, '.')) * dot.unitsScale;
  ASSERT_GT(W, 0.01);
  for (const std::string text : {"a\tb", "abc\tb"}) {
    const BuiltLine line = set_line(clusters_of(text), p, {});
    const std::uint64_t tab = text.find('\t');
    std::size_t leaders = 0;
    for (const GlyphCluster& g : line.clusters) {
      if (g.textLength != 0) continue;
      ++leaders;
      EXPECT_EQ(g.textStart, tab);
      EXPECT_EQ(g.width, 0);
      EXPECT_GE(g.x, 10 * double(tab) - 1e-9);
      EXPECT_LE(g.x + W, 100 + 0.01);
      EXPECT_NEAR(g.x / W, std::round(g.x / W), 1e-9) << "leaders stand on multiples of their width";
    }
    EXPECT_EQ(leaders, std::size_t(std::floor((100.01 - std::ceil(10 * double(tab) / W) * W) / W)));
  }
  // A leader wider than its tab draws nothing.
  p.tabs = {{12, TabAlign::Left, "................", ""}};
  for (const GlyphCluster& g : set_line(clusters_of("a\tb"), p, {}).clusters) EXPECT_NE(g.textLength, 0u);
}

TEST(LineJustification, AlignmentAndJustification) {
  using A = Align;
  struct Case {
    const char* name;
    std::string text;
    A align;
    bool last;
    double firstX, endX;
    bool leftPage = false;
    A singleWord = A::FullyJustified;
  };
  // Glyphs 10 wide, spaces 5; the line is 100 wide.
  const std::vector<Case> cases = {
      {"left", "ab cd", A::Left, false, 0, 45},
      {"center", "ab cd", A::Center, false, 27.5, 72.5},
      {"right", "ab cd", A::Right, false, 55, 100},
      {"right, wider than the line: not shifted left", "abcdefghijk", A::Right, false, 0, 110},
      {"towards the spine on a left-hand page: right", "ab cd", A::TowardsSpine, false, 55, 100, true},
      {"towards the spine on a right-hand page: left", "ab cd", A::TowardsSpine, false, 0, 45},
      {"away from the spine on a left-hand page: left", "ab cd", A::AwayFromSpine, false, 0, 45, true},
      {"away from the spine on a right-hand page: right", "ab cd", A::AwayFromSpine, false, 55, 100},
      {"fully justified", "ab cd", A::FullyJustified, false, 0, 100},
      {"last line of a fully justified paragraph is justified", "ab cd", A::FullyJustified, true, 0, 100},
      {"last line of a left justified paragraph is left aligned", "ab cd", A::LeftJustified, true, 0, 45},
      // clang-format off
      {"last line of a right justified paragraph is right aligned", "ab cd", A::RightJustified, true, 55,
       100},
      {"last line of a center justified paragraph is centred", "ab cd", A::CenterJustified, true, 27.5, 72.5},
      {"too long last line with spaces is compressed", "ab cd ef gh ij", A::LeftJustified, true, 0, 100},
      {"too long ragged line is not", "ab cd ef gh ij", A::Left, true, 0, 120},
      {"a tab stops justification", "ab\tcd", A::FullyJustified, false, 0, 56},
      {"single word spread over its letters", "abcd", A::FullyJustified, false, 0, 100},
      {"single word set right", "abcd", A::LeftJustified, false, 60, 100, false, A::Right},
      {"single word centred", "abcd", A::LeftJustified, false, 30, 70, false, A::Center},
      {"single word set left", "abcd", A::LeftJustified, false, 0, 40, false, A::Left},
      {"single word on the last line is not spread", "abcd", A::FullyJustified, true, 0, 40},
      {"one cluster is aligned, not spread", "a", A::RightJustified, false, 90, 100},
      {"an empty line stands at the alignment offset", "", A::Center, false, NAN, 50},
  };
  // clang-format on
  for (const auto& c : cases) {
    ParaProps p;
    p.align = c.align;
    p.singleWordJustify = c.singleWord;
    Setting s;
    s.last = c.last;
    s.leftPage = c.leftPage;
    const BuiltLine line = set_line(clusters_of(c.text, {10, 5}), p, s);
    if (!c.text.empty()) {
      EXPECT_NEAR(line.clusters.front().x, c.firstX, 1e-9) << c.name;
    }
    EXPECT_NEAR(line.endX, c.endX, 1e-9) << c.name;
  }
}

TEST(LineJustification, SpaceGoesToWordsLettersThenGlyphs) {
  struct Case {
    const char* name;
    double letterMax, glyphMax;
    double space, a, d;  // set widths of the space, the first and the last glyph
    double ratio;
  };
  // "ab cd" in 100 points: 55 to give. Word spacing may add 5 x 0.33; letter
  // spacing 5 x 0.5 after each of a, b and c; glyph scaling 20 % of each of
  // the four glyphs. The rest goes to the space.
  const std::vector<Case> cases = {
      {"only word spacing: the rest goes to the space", 0, 1, 60, 10, 10, 12},
      {"letter spacing next", 0.5, 1, 60 - 7.5, 12.5, 10, 10.5},
      {"glyph scaling after that", 0.5, 1.2, 60 - 7.5 - 8, 14.5, 12, 8.9},
  };
  for (const auto& c : cases) {
    ParaProps p;
    p.align = Align::FullyJustified;
    p.letterSpaceMax = c.letterMax;
    p.glyphScaleMax = c.glyphMax;
    const BuiltLine line = set_line(clusters_of("ab cd", {10, 5}), p, {});
    ASSERT_EQ(line.clusters.size(), 5u) << c.name;
    EXPECT_NEAR(line.clusters[2].width, c.space, 1e-9) << c.name;
    EXPECT_NEAR(line.clusters[0].width, c.a, 1e-9) << c.name;
    EXPECT_NEAR(line.clusters[4].width, c.d, 1e-9) << c.name;
    EXPECT_NEAR(line.clusters[4].xScale, line.clusters[4].yScale * c.glyphMax, 1e-12) << c.name;
    EXPECT_NEAR(line.endX, 100, 1e-9) << c.name;
    EXPECT_NEAR(line.wordSpaceRatio, c.ratio, 1e-9) << c.name;
  }
}

TEST(LineJustification, SpacingGradeOfTheSetLine) {
  struct Case {
    const char* name;
    double width;  // of the line holding "ab cd"; spaces 5, word spacing 80 % to 133 %
    double ratio;
    int grade;
  };
  const std::vector<Case> cases = {
      {"natural spacing", 45, 1.0, 0},
      {"within the maximum", 46.5, 1.3, 0},
      // clang-format off
      {"a little loose", 47, 1.4, 1},  {"loose", 48, 1.6, 2},
      {"very loose", 50, 2.0, 3},      {"a little tight", 43.75, 0.75, 1},
      {"tight", 43.5, 0.7, 2},         {"very tight", 42.5, 0.5, 3},
  };
  // clang-format on
  for (const auto& c : cases) {
    ParaProps p;
    p.align = Align::FullyJustified;
    Setting s;
    s.geometry = {0, c.width, 0};
    const BuiltLine line = set_line(clusters_of("ab cd", {10, 5}), p, s);
    EXPECT_NEAR(line.wordSpaceRatio, c.ratio, 1e-9) << c.name;
    EXPECT_EQ(spacing_grade(line.wordSpaceRatio, p.wordSpaceMin, p.wordSpaceMax), c.grade) << c.name;
  }
}

TEST(LineHanging, OpticalMarginsAndKinsoku) {
  struct Case {
    const char* name;
    std::string text;
    Align align;
    bool optical;
    KinsokuHang kinsoku;
    double width;  // of the line
    double firstX, endX;
  };
  const std::vector<Case> cases = {
      {"a hanging opening quote", "\u201Cab", Align::Left, true, KinsokuHang::None, 100, -10, 20},
      // clang-format off
      {"quotes hang on both sides of a justified line", "\u201Cab cd.\u201D", Align::FullyJustified, true,
       KinsokuHang::None, 100, -10, 110},
      {"a full stop hangs right", "ab cd.", Align::FullyJustified, true, KinsokuHang::None, 100, 0, 110},
      {"A hangs 5 %", "Ab", Align::Left, true, KinsokuHang::None, 100, -0.5, 19.5},
      {"no hanging without optical margins", "\u201Cab", Align::Left, false, KinsokuHang::None, 100, 0, 30},
      {"a line with a tab never hangs", "\u201Ca\tb", Align::Left, true, KinsokuHang::None, 100, 0, 46},
      // "ab。" is 30 wide; the full stop may hang 10.
      // clang-format on
      // clang-format off
      {"kinsoku regular hangs only the overflow", "ab\u3002", Align::Right, false, KinsokuHang::Regular, 25,
       0, 30},
      {"kinsoku regular without overflow", "ab\u3002", Align::Right, false, KinsokuHang::Regular, 40, 10, 40},
      {"kinsoku force hangs the whole width", "ab\u3002", Align::Right, false, KinsokuHang::Force, 25, 5, 35},
  };
  // clang-format on
  for (const auto& c : cases) {
    auto cl = clusters_of(c.text, {10, 5});
    if (c.kinsoku != KinsokuHang::None) cl.back().hang = cl.back().advance;
    ParaProps p;
    p.align = c.align;
    p.opticalMargin = c.optical;
    p.kinsokuHang = c.kinsoku;
    Setting s;
    s.geometry = {0, c.width, 0};
    const BuiltLine line = set_line(cl, p, s);
    EXPECT_NEAR(line.clusters.front().x, c.firstX, 1e-9) << c.name;
    EXPECT_NEAR(line.endX, c.endX, 1e-9) << c.name;
  }
}

TEST(LineHanging, OpeningQuoteOfShapedText) {
  Document doc;
  doc.styles = share(default_styles());
  const Story story = story_new_with_text(1, "\u201CWords\u201D", {});
  ResolvedPara r = resolve_para_format(*doc.styles, story.paras[0]);
  r.para.opticalMargin = true;
  ClusterStyleTable table;
  const PreparedParagraph prep =
      prepare_paragraph(doc, story, {0, story.text.size(), "", {}, {}}, r.para, r.chars, {},
                        FontSet{&font_catalogue(), nullptr}, table, {});
  ASSERT_GE(prep.clusters.size(), 3u);
  const ShapedCluster& quote = prep.clusters[0];
  const BuiltLine line = build_paragraph_lines(prep.clusters, 0, prep.clusters.size(), false, {20, 200, 20},
                                               r.para, prep.params, true, false, prep.bidi);
  // The quote stands wholly left of the text edge; the first letter on it.
  EXPECT_NEAR(line.clusters[0].x - quote.xOffset, 20 - quote.advance, 1e-9);
  EXPECT_NEAR(line.clusters[1].x - prep.clusters[1].xOffset, 20, 1e-9);
}

TEST(LineGlyphs, HyphenAlignmentAndDrawable) {
  ParaProps p;
  Setting s;
  s.hyphen = true;
  auto cl = clusters_of("ex\u00AD\t");
  BuiltLine line = set_line(cl, p, s);
  ASSERT_EQ(line.clusters.size(), 5u);
  const GlyphCluster& h = line.clusters.back();
  EXPECT_EQ(h.textStart, 5u);
  EXPECT_EQ(h.textLength, 0u);
  EXPECT_EQ(h.glyph, glyph_for_char(*cl[0].face, '-'));
  EXPECT_NEAR(h.width, glyph_advance(*cl[0].face, h.glyph) * cl[0].unitsScale, 1e-9);
  EXPECT_TRUE(h.drawable);
  EXPECT_TRUE(line.clusters[0].drawable);
  EXPECT_FALSE(line.clusters[2].drawable);  // the soft hyphen
  EXPECT_FALSE(line.clusters[3].drawable);  // the tab

  // A 12-point cluster centred on a 24-point one: em boxes 9 + 3 and 18 + 6.
  auto mixed = clusters_of("ab");
  mixed[0].fontSize = 12;
  mixed[0].unitsScaleY = 12 / mixed[0].face->units_per_em;
  mixed[0].ascent = 9;
  mixed[0].descent = 3;
  mixed[0].characterAlignment = std::uint8_t(CharacterAlignment::EmCenter);
  mixed[1].fontSize = 24;
  mixed[1].unitsScaleY = 24 / mixed[1].face->units_per_em;
  mixed[1].ascent = 18;
  mixed[1].descent = 6;
  line = set_line(mixed, p, {});
  EXPECT_NEAR(line.clusters[0].yOffset, -3, 1e-9);
  EXPECT_NEAR(line.clusters[1].yOffset, 0, 1e-9);
}

// A hyphenated line is read in place, with the hyphen after it: set as its
// clusters and the hyphen together, whatever the paragraph does with space.
TEST(LineGlyphs, HyphenatedLineSetAsItsClustersAndTheHyphen) {
  struct Case {
    const char* what;
    std::string text;
    void (*adjust)(ParaProps&);
    bool last = false;
  };
  const Case cases[] = {
      {"justified", "ab cd ef gh", [](ParaProps& p) { p.align = Align::LeftJustified; }},
      {"letters and glyphs stretch", "ab cd ef",
       [](ParaProps& p) {
         p.align = Align::FullyJustified;
         p.letterSpaceMax = 0.2;
         p.glyphScaleMax = 1.1;
         p.glyphScaleMin = 0.9;
       }},
      {"too long, compressed", "abcdef ghijkl mnopq rstu",
       [](ParaProps& p) {
         p.align = Align::LeftJustified;
         p.letterSpaceMin = -0.1;
       },
       true},
      {"one word spread over its letters", "abcd",
       [](ParaProps& p) {
         p.align = Align::LeftJustified;
         p.singleWordJustify = Align::FullyJustified;
       }},
      {"optical margins, centred", "\"ab cd",
       [](ParaProps& p) {
         p.align = Align::Center;
         p.opticalMargin = true;
       }},
  };
  for (const Case& c : cases) {
    ParaProps p;
    c.adjust(p);
    const auto cl = clusters_of(c.text);
    Setting hyphen;
    hyphen.hyphen = true;
    hyphen.last = c.last;
    auto with = cl;
    with.push_back(hyphen_cluster(with.back()));
    Setting plain;
    plain.last = c.last;
    const BuiltLine in_place = set_line(cl, p, hyphen);
    const BuiltLine appended = set_line(with, p, plain);
    EXPECT_EQ(in_place.clusters, appended.clusters) << c.what;
    EXPECT_EQ(in_place.endX, appended.endX) << c.what;
    EXPECT_EQ(in_place.wordSpaceRatio, appended.wordSpaceRatio) << c.what;
  }
}

TEST(LineGlyphs, TateChuYokoPlacementsSitInTheLine) {
  auto cl = clusters_of("12a34");
  cl[0].tcy = TcyPlacement{6, -3, 12};
  cl[1].tcy = TcyPlacement{2, 3, 12};
  cl[3].tcy = TcyPlacement{1, 2, 3};
  Setting s;
  s.hyphen = true;  // the hyphen takes its source's group too
  const BuiltLine line = set_line({cl.begin(), cl.begin() + 4}, ParaProps{}, s);
  ASSERT_EQ(line.clusters.size(), 5u);
  std::vector<std::uint32_t> groups;
  for (const GlyphCluster& g : line.clusters) groups.push_back(g.tcyGroup);
  EXPECT_EQ(groups, (std::vector<std::uint32_t>{1, 2, 0, 3, 4}));
  EXPECT_EQ(line.tcyGroups, (std::vector<TcyPlacement>{{6, -3, 12}, {2, 3, 12}, {1, 2, 3}, {1, 2, 3}}));
}

// A thread reuses its buffers from line to line: what it set before, and
// whether that line took a working copy, never shows in the next.
TEST(LineGlyphs, SameLineWhateverWasSetBefore) {
  ParaProps p;
  p.align = Align::LeftJustified;
  const auto plain = clusters_of("ab cd ef");
  Setting s;
  const BuiltLine before = set_line(plain, p, s);
  Setting hyphen = s;
  hyphen.hyphen = true;
  struct Case {
    const char* what;
    std::string text;
    Setting setting;
  };
  const Case cases[] = {
      {"a hyphenated line", "gh ij kl mn op", hyphen},
      {"a line with a tab", "q\tr st", s},
      {"a very long line", std::string(6000, 'w'), hyphen},
  };
  for (const Case& c : cases) {
    (void)set_line(clusters_of(c.text), p, c.setting);
    const BuiltLine after = set_line(plain, p, s);
    EXPECT_EQ(after.clusters, before.clusters) << c.what;
    EXPECT_EQ(after.endX, before.endX) << c.what;
    EXPECT_EQ(after.wordSpaceRatio, before.wordSpaceRatio) << c.what;
  }
  // Read in place or through a copy, a line from the middle of its
  // paragraph is set alike.
  auto longer = clusters_of("xx ab cd ef");
  for (std::size_t i = 3; i < longer.size(); ++i) longer[i].textOffset -= 3;
  for (const bool copied : {false, true}) {
    // Centring on the em box of clusters of one size moves nothing.
    longer[5].characterAlignment =
        std::uint8_t(copied ? CharacterAlignment::EmCenter : CharacterAlignment::Baseline);
    const BuiltLine middle = build_paragraph_lines(longer, 3, longer.size(), false, s.geometry, p,
                                                   paragraph_break_params(p, 10), false, false, s.bidi);
    EXPECT_EQ(middle.clusters, before.clusters) << copied;
  }
}

TEST(LineBidi, GroupsLaidOutInVisualOrder) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::uint8_t> levels;
    std::uint8_t paraLevel;
    std::vector<double> xs;
    std::vector<bool> rtl;
  };
  const std::vector<Case> cases = {
      {"no odd level: nothing moves", "abc", {0, 0, 0}, 0, {0, 10, 20}, {false, false, false}},
      {"all right to left", "abc", {1, 1, 1}, 1, {20, 10, 0}, {true, true, true}},
      // clang-format off
      {"a right-to-left word in left-to-right text",
       "ab cd",
       {0, 0, 0, 1, 1},
       0,
       {0, 10, 20, 35, 25},
       {false, false, false, true, true}},
      {"trailing space takes the paragraph level", "ab ", {1, 1, 1}, 0, {10, 0, 20}, {true, true, false}},
  };
  // clang-format on
  for (const auto& c : cases) {
    Setting s;
    s.bidi.levels = c.levels;
    s.bidi.paragraphs = {{0, c.levels.size(), c.paraLevel}};
    s.bidi.anyRightToLeft =
        std::any_of(c.levels.begin(), c.levels.end(), [](std::uint8_t l) { return l % 2; });
    const BuiltLine line = set_line(clusters_of(c.text, {10, 5}), ParaProps{}, s);
    ASSERT_EQ(line.clusters.size(), c.xs.size()) << c.name;
    for (std::size_t i = 0; i < c.xs.size(); ++i) {
      EXPECT_NEAR(line.clusters[i].x, c.xs[i], 1e-9) << c.name << " #" << i;
      EXPECT_EQ(line.clusters[i].rtl, c.rtl[i]) << c.name << " #" << i;
    }
  }
}

const FontFace* dejavu_sans() {
  static auto cat = build_font_catalogue({"/usr/share/fonts/truetype/dejavu"});
  FaceRef f = face_or_fallback(FontSet{cat.get(), nullptr}, "DejaVu Sans", "Book");
  return f && f->family == "DejaVu Sans" ? &static_face_ref(f) : nullptr;
}

TEST(LineKashidas, OnePerWordWhereArabicAllows) {
  const FontFace* face = dejavu_sans();
  if (!face) GTEST_SKIP() << "DejaVu Sans is not installed";
  struct Case {
    const char* name;
    std::string text;
    std::string justification;
    std::vector<std::uint64_t> at;  // text offsets of the clusters the kashidas follow
  };
  const std::vector<Case> cases = {
      {"one per word, the later position", "\u0628\u0628\u0628 \u0628\u0628", "", {2, 7}},
      {"after seen, even before a later position", "\u0628\u0633\u0628\u0628", "", {2}},
      {"default justification inserts none", "\u0628\u0628\u0628 \u0628\u0628", "DefaultJustification", {}},
      {"never between lam and alef", "\u0644\u0627", "", {}},
  };
  for (const auto& c : cases) {
    auto cl = clusters_of(c.text, {10, 5});
    for (auto& k : cl) {
      k.face = face;
      k.unitsScale = k.unitsScaleY = 10 / face->units_per_em;
      k.allowKashidas = true;
      k.safeToInsertTatweel = true;
    }
    ParaProps p;
    p.align = Align::FullyJustified;
    p.arabicJustification = c.justification;
    const BuiltLine line = set_line(cl, p, {});
    const std::uint32_t tatweel = glyph_for_char(*face, 0x0640);
    std::vector<std::uint64_t> at;
    for (std::size_t i = cl.size(); i < line.clusters.size(); ++i) {
      const GlyphCluster& g = line.clusters[i];
      EXPECT_EQ(g.glyph, tatweel) << c.name;
      EXPECT_EQ(g.textLength, 0u) << c.name;
      at.push_back(g.textStart);
    }
    EXPECT_EQ(at, c.at) << c.name;
    EXPECT_NEAR(line.endX, 100, 1e-9) << c.name;
  }
}

}  // namespace
}  // namespace pm
