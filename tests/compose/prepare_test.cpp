#include "compose/prepare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "doc/edit/style_ops.h"
#include "doc/text/story_edit.h"
#include "fonts/glyphs.h"

namespace pm {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

FontSet fonts() { return FontSet{&font_catalogue(), nullptr}; }

// A document with default styles and one story of `text`.
struct Fixture {
  Document doc;
  Story story;
  ClusterStyleTable table;
  explicit Fixture(std::string_view text, ParaFormat format = {}) {
    doc.styles = share(default_styles());
    story = story_new_with_text(1, text, format);
  }
  ResolvedPara resolved(std::size_t para = 0) const {
    return resolve_para_format(*doc.styles, story.paras[para]);
  }
  PreparedParagraph prepare(ParagraphText text, std::optional<ResolvedPara> r = {}) {
    if (!r) r = resolved();
    return prepare_paragraph(doc, story, text, r->para, r->chars, StoryShapeContext{}, fonts(), table, {});
  }
};

TEST(PrepareParagraph, BreakParams) {
  struct Case {
    const char* name;
    ParaProps para;
    double letterMin, letterMax, glyphMin, glyphDesired, glyphMax, hyphZone;
    bool justified;
  };
  auto props = [](auto&& set) {
    ParaProps p;
    set(p);
    return p;
  };
  const std::vector<Case> cases = {
      {"defaults", ParaProps{}, 0, 0, 1, 1, 1, 36, false},
      // clang-format off
      {"letter spacing desired above the maximum raises it",
       props([](ParaProps& p) { p.letterSpaceDesired = 0.2; }), 0, 0.2, 1, 1, 1, 36, false},
      {"letter spacing desired below the minimum lowers it",
       props([](ParaProps& p) { p.letterSpaceDesired = -0.1; }), -0.1, 0, 1, 1, 1, 36, false},
      {"glyph scale desired 0 becomes 1 %", props([](ParaProps& p) { p.glyphScaleDesired = 0; }), 0, 0, 0.01,
       0.01, 1, 36, false},
      {"glyph scale desired 110 % raises the maximum", props([](ParaProps& p) { p.glyphScaleDesired = 1.1; }),
       0, 0, 1, 1.1, 1.1, 36, false},
      {"NaN desired values keep the bounds", props([](ParaProps& p) {
         p.letterSpaceDesired = kNaN;
         p.letterSpaceMax = 0.3;
         p.glyphScaleDesired = kNaN;
         p.glyphScaleMin = 0.9;
       }),
       0, 0.3, 0.9, kNaN, 1, 36, false},
      {"justified paragraphs have no hyphenation zone",
       props([](ParaProps& p) { p.align = Align::FullyJustified; }), 0, 0, 1, 1, 1, 0, true},
  };
  // clang-format on
  for (const auto& c : cases) {
    const BreakParams b = paragraph_break_params(c.para, 11);
    EXPECT_EQ(b.letterSpaceMin, c.letterMin) << c.name;
    EXPECT_EQ(b.letterSpaceMax, c.letterMax) << c.name;
    EXPECT_EQ(b.glyphScaleMin, c.glyphMin) << c.name;
    if (std::isnan(c.glyphDesired)) {
      EXPECT_TRUE(std::isnan(b.glyphScaleDesired)) << c.name;
    } else {
      EXPECT_EQ(b.glyphScaleDesired, c.glyphDesired) << c.name;
    }
    EXPECT_EQ(b.glyphScaleMax, c.glyphMax) << c.name;
    EXPECT_EQ(b.hyphZone, c.hyphZone) << c.name;
    EXPECT_EQ(b.justify, c.justified) << c.name;
    EXPECT_EQ(b.hyphenPenalty, 0.5 * 450 + 50) << c.name;
    EXPECT_EQ(b.raggedStretch, 22) << c.name;
  }
  ParaProps p;
  CharProps chars;
  chars.size = 10;
  p.autoLeading = 1.5;
  EXPECT_EQ(paragraph_leading(p, chars), 15);
  chars.leading = LeadingPoints{13};
  EXPECT_EQ(paragraph_leading(p, chars), 13);
}

TEST(PrepareParagraph, ChoiceOfLineBreaker) {
  const LineBreakerFn single = break_lines_single, total_fit = break_lines_total_fit,
                      balanced = break_lines_balanced;
  struct Case {
    const char* name;
    Composer composer;
    Align align;
    bool balance, tab;
    std::size_t remaining;
    LineBreakerFn breaker;
  };
  const std::vector<Case> cases = {
      {"paragraph composer", Composer::Paragraph, Align::Left, false, false, 100, total_fit},
      {"single-line composer", Composer::SingleLine, Align::Left, false, false, 100, single},
      {"a tab", Composer::Paragraph, Align::Left, false, true, 100, single},
      {"more than 4000 clusters", Composer::Paragraph, Align::Left, false, false, 4001, single},
      {"4000 clusters", Composer::Paragraph, Align::Left, false, false, 4000, total_fit},
      {"balanced ragged", Composer::Paragraph, Align::Center, true, false, 100, balanced},
      // clang-format off
      {"a justified paragraph is never balanced", Composer::Paragraph, Align::LeftJustified, true, false, 100,
       total_fit},
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(choose_line_breaker(c.composer, c.align, c.balance, c.tab, c.remaining), c.breaker) << c.name;
}

TEST(PrepareParagraph, LeadTextThenLabelThenText) {
  Fixture f("Hello world\nSecond");
  const auto r = f.resolved(1);
  const PreparedParagraph p = f.prepare({12, 18, "1.\t", "3", {}}, r);
  // "3", "1", ".", TAB, then "Second".
  ASSERT_EQ(p.clusters.size(), 4u + 6u);
  const std::u32string lead = U"31.\t";
  for (std::size_t i = 0; i < lead.size(); ++i) {
    EXPECT_EQ(p.clusters[i].ch, std::uint32_t(lead[i])) << i;
    EXPECT_EQ(p.clusters[i].textOffset, 12u) << i;
    EXPECT_EQ(p.clusters[i].textLength, 0u) << i;
  }
  EXPECT_EQ(p.clusters[4].ch, std::uint32_t('S'));
  EXPECT_EQ(p.clusters[4].textOffset, 12u);
  EXPECT_EQ(p.clusters[4].textLength, 1u);
  EXPECT_EQ(p.hyphens.size(), p.clusters.size());
  EXPECT_TRUE(p.hasTab);
  EXPECT_EQ(p.size, 12);
  EXPECT_NEAR(p.leading, 14.4, 1e-12);
  // The generated clusters each gave the bidi text their character.
  EXPECT_EQ(p.bidiText, "3Second");
  EXPECT_EQ(p.bidi.levels.size(), p.bidiText.size());
}

TEST(PrepareParagraph, BidiLevelsAndMirroredGlyphs) {
  ParaFormat rtl;
  rtl.para.direction = TextDirection::RightToLeft;
  Fixture f("(ab)", rtl);
  const PreparedParagraph p = f.prepare({0, 4, "", {}, {}});
  ASSERT_EQ(p.clusters.size(), 4u);
  EXPECT_EQ(p.bidiText, "(ab)");
  EXPECT_EQ(p.bidi.levels, (std::vector<std::uint8_t>{1, 2, 2, 1}));
  const FontFace& face = *p.clusters[0].face;
  EXPECT_TRUE(p.clusters[0].mirrored);
  EXPECT_EQ(p.clusters[0].glyph, glyph_for_char(face, ')'));
  EXPECT_TRUE(p.clusters[3].mirrored);
  EXPECT_EQ(p.clusters[3].glyph, glyph_for_char(face, '('));
  EXPECT_FALSE(p.clusters[1].mirrored);

  Fixture ltr("(ab)");
  const PreparedParagraph q = ltr.prepare({0, 4, "", {}, {}});
  EXPECT_FALSE(q.clusters[0].mirrored);
  EXPECT_EQ(q.clusters[0].glyph, glyph_for_char(face, '('));
  EXPECT_EQ(q.bidi.levels, (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

TEST(PrepareParagraph, DirectionOverridesInTheBidiText) {
  Fixture f("abc");
  CharRun a{1, {}}, b{1, {}}, c{1, {}};
  b.format.over.characterDirection = CharacterDirection::RightToLeft;
  f.story.chars = {a, b, c};
  const PreparedParagraph p = f.prepare({0, 3, "", {}, {}});
  EXPECT_EQ(p.bidiText, "a\u202Eb\u202Cc");
  ASSERT_EQ(p.clusters.size(), 3u);
  EXPECT_EQ(p.clusters[1].bidiStart, 4u);
  EXPECT_EQ(p.clusters[1].bidiEnd, 5u);
  EXPECT_EQ(p.bidi.levels[4] % 2, 1);
}

TEST(PrepareParagraph, NestedLineStylesFollowTheLines) {
  Fixture f("aaaa bbbb cccc dddd eeee ffff gggg hhhh");
  CharacterStyle big;
  big.name = "Big";
  big.chars.size = 24.0;
  Styles styles = *f.doc.styles;
  styles.character.push_back(big);
  f.doc.styles = share(std::move(styles));
  auto r = f.resolved();
  r.para.nestedLineStyles = {{"Big", 1}};
  r.para.hyphenate = false;
  const PreparedParagraph p = f.prepare({0, f.story.text.size(), "", {}, Rect{0, 0, 80, 500}}, r);
  EXPECT_EQ(p.clusters.front().fontSize, 24);
  EXPECT_EQ(p.clusters.back().fontSize, 12);
  // Without a column the paragraph is shaped once, without the line style.
  const PreparedParagraph plain = f.prepare({0, f.story.text.size(), "", {}, {}}, r);
  EXPECT_EQ(plain.clusters.front().fontSize, 12);
}

TEST(PrepareParagraph, ClusterRulesAndHyphenationApplied) {
  Fixture f("an example");
  f.doc.hyphenationExceptions = {"ex~am~ple"};
  auto r = f.resolved();
  r.para.wordSpaceDesired = 1.5;
  const auto exceptions = hyphenation_exception_map(f.doc.hyphenationExceptions);
  const PreparedParagraph p = prepare_paragraph(f.doc, f.story, {0, 10, "", {}, {}}, r.para, r.chars, {},
                                                fonts(), f.table, exceptions);
  ASSERT_EQ(p.clusters.size(), 10u);
  EXPECT_NEAR(p.clusters[2].advance, 1.5 * p.clusters[2].spaceWidth, 1e-9);
  EXPECT_EQ(p.hyphens, (std::vector<std::uint8_t>{0, 0, 0, 0, 1, 0, 1, 0, 0, 0}));
}

}  // namespace
}  // namespace pm
