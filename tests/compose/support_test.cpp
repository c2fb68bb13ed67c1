#include "compose/support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compose/compose_fixtures.h"
#include "doc/document.h"

namespace pm {
namespace {

using test::clusters_of;

std::vector<double> advances(const std::vector<ShapedCluster>& cl) {
  std::vector<double> out;
  for (const auto& c : cl) out.push_back(c.advance);
  return out;
}

std::vector<int> break_classes(const std::vector<ShapedCluster>& cl) {
  std::vector<int> out;
  for (const auto& c : cl) out.push_back(c.breakClass);
  return out;
}

TEST(AdjustParagraphClusters, DesiredSpacingAndScaling) {
  struct Case {
    const char* name;
    std::string text;
    double word, letter, glyph;
    std::vector<double> widths;
  };
  // Glyphs 10 wide, spaces (and space widths) 3.
  const std::vector<Case> cases = {
      {"natural settings change nothing", "a b\u2009c", 1.0, 0.0, 1.0, {10, 3, 10, 3, 10}},
      {"word space 120 %; a thin space keeps its width", "a b\u2009c", 1.2, 0.0, 1.0, {10, 3.6, 10, 3, 10}},
      {"letter space 10 % of the space width", "ab c", 1.0, 0.1, 1.0, {10.3, 10.3, 3, 10.3}},
      {"glyph scale 90 %", "ab c", 1.0, 0.0, 0.9, {9, 9, 3, 9}},
      {"glyph scale below 1 % counts as 1 %", "a", 1.0, 0.0, 0.0, {0.1}},
  };
  for (const auto& c : cases) {
    auto cl = clusters_of(c.text, {10, 3});
    const double scale = cl[0].unitsScale;
    ParaProps p;
    p.wordSpaceDesired = c.word;
    p.letterSpaceDesired = c.letter;
    p.glyphScaleDesired = c.glyph;
    adjust_paragraph_clusters(cl, p);
    const auto got = advances(cl);
    ASSERT_EQ(got.size(), c.widths.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i], c.widths[i], 1e-9) << c.name << " #" << i;
    if (c.glyph != 1.0) {
      EXPECT_NEAR(cl[0].unitsScale, scale * std::max(c.glyph, 0.01), 1e-12) << c.name;
    }
  }
}

TEST(AdjustParagraphClusters, JidoriClustersKeepTheirWidth) {
  auto cl = clusters_of("ab", {10, 3});
  cl[0].fixedWidth = true;
  ParaProps p;
  p.letterSpaceDesired = 0.5;
  adjust_paragraph_clusters(cl, p);
  EXPECT_EQ(advances(cl), (std::vector<double>{10, 11.5}));
}

TEST(AdjustParagraphClusters, LineBreakProhibitions) {
  Kinsoku set;
  set.noStart = ")";
  set.noEnd = "(";
  set.inseparable = "\u2026";
  struct Case {
    const char* name;
    std::string text;
    bool kinsoku, bunri, rensuuji;
    std::vector<int> classes;
  };
  const std::vector<Case> cases = {
      {"rensuuji keeps the digits of 12 together", "12a", false, false, true, {0, 2, 2}},
      {"without rensuuji digits may part", "12", false, false, false, {2, 2}},
      {"a superscript two is a numeral", "1\u00B2", false, false, true, {0, 2}},
      {"bunri-kinshi keeps two em dashes together", "\u2014\u2014a", false, true, false, {0, 2, 2}},
      {"bunri-kinshi does not bind unequal neighbours", "\u2014a", false, true, false, {2, 2}},
      {"no break after a no-end character", "(a", true, false, false, {0, 2}},
      {"no break before a no-start character", "a)", true, false, false, {0, 2}},
      {"inseparable pair", "\u2026\u2026", true, false, false, {0, 2}},
      {"ideographs may break between them", "\u6F22\u5B57", true, false, false, {1, 2}},
      {"latin letters keep the shaper's default", "ab", true, false, false, {2, 2}},
  };
  for (const auto& c : cases) {
    auto cl = clusters_of(c.text);
    ParaProps p;
    if (c.kinsoku) p.kinsoku = set;
    p.bunriKinshi = c.bunri;
    p.rensuuji = c.rensuuji;
    adjust_paragraph_clusters(cl, p);
    EXPECT_EQ(break_classes(cl), c.classes) << c.name;
  }
}

TEST(AdjustParagraphClusters, HangingAndIdeographicSpaces) {
  Kinsoku set;
  set.hanging = "\u3002";
  for (KinsokuHang hang : {KinsokuHang::None, KinsokuHang::Regular, KinsokuHang::Force}) {
    auto cl = clusters_of("a\u3002");
    ParaProps p;
    p.kinsoku = set;
    p.kinsokuHang = hang;
    adjust_paragraph_clusters(cl, p);
    EXPECT_EQ(cl[0].hang, 0);
    EXPECT_EQ(cl[1].hang, hang == KinsokuHang::None ? 0 : 10);
  }
  auto cl = clusters_of("a\u3000b", {10, 3});
  ParaProps p;
  p.treatIdeographicSpaceAsSpace = true;
  p.wordSpaceDesired = 1.5;
  adjust_paragraph_clusters(cl, p);
  EXPECT_TRUE(cl[1].ideographicSpaceIsSpace);
  EXPECT_EQ(cl[1].spaceWidth, 10);
  // The ideographic space is now a word space of its own width.
  EXPECT_EQ(cl[1].advance, 15);
}

TEST(ComposerLists, LinesColumnsAndNotes) {
  ComposedFrame f;
  auto line = [](std::uint64_t para, std::uint32_t col, double baseline) {
    ComposedLine l;
    l.paragraphIndex = para;
    l.column = col;
    l.baseline = baseline;
    l.descent = 3;
    return l;
  };
  f.lines = {line(0, 0, 10), line(1, 0, 20), line(1, 1, 10), line(1, 1, 20), line(2, 1, 30)};
  EXPECT_EQ(column_lines(f, 1), (std::vector<std::size_t>{2, 3, 4}));
  EXPECT_EQ(paragraph_columns(f, 1), (std::vector<std::uint32_t>{0, 1, 1}));
  EXPECT_EQ(paragraph_lines_in_column(f, 1, 1), (std::vector<std::size_t>{2, 3}));
  EXPECT_TRUE(paragraph_lines_in_column(f, 3, 0).empty());
  // A cell 23.01 high holds the lines that end by then, skipping one that does not.
  f.lines.mut()[1].descent = 10;
  EXPECT_EQ(fitting_cell_lines(f.lines, 23.01 - 0.01).size(), 3u);

  f.footnotes.resize(3);
  f.footnotes[1].column = 1;
  EXPECT_EQ(frame_column_notes(f, 0), (std::vector<std::size_t>{0, 2}));

  ComposedLine l;
  l.clusters.resize(3);
  l.clusters[0].textLength = 1;
  l.clusters[2].textLength = 2;
  auto text = text_clusters(l);
  ASSERT_EQ(text.size(), 2u);
  EXPECT_EQ(text[1].textLength, 2u);
}

TEST(ComposerLists, LineClusterLists) {
  auto cl = clusters_of("a b\u00A0c\u2009d\u3000e");
  cl[3].noBreak = true;  // the no-break space is no justification space anyway
  cl[1].noBreak = true;
  EXPECT_EQ(justification_spaces(cl), (std::vector<std::size_t>{5}));
  cl[7].ideographicSpaceIsSpace = true;
  cl[1].noBreak = false;
  EXPECT_EQ(justification_spaces(cl), (std::vector<std::size_t>{1, 5, 7}));

  auto jid = clusters_of("abcd");
  jid[1].fixedWidth = true;
  jid[1].breakClass = 0;  // inside a jidori group
  jid[2].fixedWidth = true;
  jid[2].breakClass = 1;  // its last member
  EXPECT_EQ(letter_spacing_gaps(jid), (std::vector<std::size_t>{0, 2}));

  std::vector<std::size_t> pos{2, 5};
  EXPECT_EQ(spread_amount_pairs(pos, 1.5), (std::vector<std::pair<std::size_t, double>>{{2, 1.5}, {5, 1.5}}));

  std::vector<std::uint8_t> levels{0, 1, 1};
  std::vector<std::size_t> idx{0, 1, 2};
  auto three = clusters_of("abc");
  three[2].bidiStart = 7;
  EXPECT_EQ(cluster_levels(three, idx, levels, 4), (std::vector<std::uint8_t>{0, 1, 4}));

  auto glyphs = plain_glyphs(three[0], ".a\uE123");
  ASSERT_EQ(glyphs.size(), 3u);
  EXPECT_NE(glyphs[0].first, 0u);
  EXPECT_GT(glyphs[0].second, 0);
  EXPECT_EQ(glyphs[2].first, 0u);  // no glyph for a private-use character
}

TEST(ComposerLists, DocumentAndTextLists) {
  Document doc;
  doc.conditions = {{"Print", {}, true}, {"Web", {}, false}, {"Draft", {}, false}};
  EXPECT_EQ(hidden_condition_names(doc), (std::vector<std::string>{"Web", "Draft"}));
  doc.textVariables.push_back(
      // clang-format off
      {"Title", VarRunningHeader{"Heading", RunningHeaderUse::FirstOnPage, false}, "", ""});
  // clang-format on
  doc.textVariables.push_back({"Date", VarCustom{"x"}, "", ""});
  doc.textVariables.push_back(
      // clang-format off
      {"Name", VarRunningHeader{"Strong", RunningHeaderUse::LastOnPage, true}, "", ""});
  // clang-format on
  EXPECT_EQ(running_header_variables(doc),
            (std::vector<RunningHeaderVariable>{{"Heading", false}, {"Strong", true}}));

  const std::string text = "a\uE00Ab\uE00A\uE00A";
  EXPECT_EQ(marker_offsets(text, 0xE00A), (std::vector<std::uint64_t>{1, 5, 8}));
  EXPECT_TRUE(marker_offsets(text, 0xE00F).empty());
  EXPECT_EQ(character_positions("x\u00E9y\nz", 1, 4), (std::vector<CharPosition>{{1, U'\u00E9'}, {3, U'y'}}));
}

TEST(ShapingHelpers, HyphenationAndCutPoints) {
  std::vector<std::size_t> cand{0, 1, 2, 3, 5, 9};
  // "don't" with positions around the apostrophe dropped, and ends dropped.
  EXPECT_EQ(hyphen_break_filter(cand, U"don'tgo", 10), (std::vector<std::size_t>{11, 12, 15}));
  EXPECT_EQ(hyphen_break_filter(cand, U"ab\u2019cdef", 0), (std::vector<std::size_t>{1, 2, 3, 5}));
  EXPECT_EQ(mask_positions(0b101100, 0, 6), (std::vector<std::size_t>{2, 3, 5}));
  EXPECT_EQ(mask_positions(0b101100, 3, 5), (std::vector<std::size_t>{3}));
  EXPECT_EQ(mask_positions(1, 60, 66), (std::vector<std::size_t>{64}));
  std::vector<std::uint8_t> values{0, 1, 2, 3, 4, 5};
  EXPECT_EQ(odd_value_positions(values, 1, 5), (std::vector<std::size_t>{1, 3}));
  EXPECT_EQ(vowel_flags(U"Yak\u00E9!"), (std::vector<bool>{true, true, false, true, false}));
  auto cl = clusters_of("ab");
  cl[1].textLength = 0;
  EXPECT_EQ(text_cluster_positions(cl, 4), (std::vector<std::size_t>{4}));
  std::vector<ByteRange> ranges{{2, 8}, {0, 20}, {5, 5}};
  EXPECT_EQ(run_cut_points(ranges, 2, 10), (std::vector<std::uint64_t>{8, 5, 5}));
}

}  // namespace
}  // namespace pm
