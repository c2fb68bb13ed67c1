#include "compose/decorations.h"

#include <gtest/gtest.h>

#include <vector>

#include "compose/compose_fixtures.h"

namespace pm {
namespace {

ComposedLine line(std::uint64_t para, std::uint32_t column, double left, double baseline) {
  ComposedLine l;
  l.paragraphIndex = para;
  l.column = column;
  l.leftX = left;
  l.rightX = left + 100;
  l.baseline = baseline;
  l.ascent = 9;
  l.descent = 3;
  return l;
}

FrameDecoration rect(double x0, double y0, double x1, double y1, const char* color = "Sky",
                     float tint = 0.5f) {
  return {color, x0, y0, x1, y1, tint};
}

TEST(ShapeGeneratedText, LabelInFrontWithoutText) {
  FontSet fonts{&font_catalogue(), nullptr};
  auto clusters = test::clusters_of("Text");
  for (auto& c : clusters) c.textOffset += 7;
  ClusterStyleTable table;
  CharProps chars;
  chars.fill = "Red";
  shape_generated_text(fonts, clusters, "\u2022\t", 7, chars, TextShapingSettings{}, table);
  ASSERT_EQ(clusters.size(), 6u);
  EXPECT_EQ(clusters[0].ch, 0x2022u);
  EXPECT_EQ(clusters[1].ch, 0x09u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(clusters[i].textOffset, 7u);
    EXPECT_EQ(clusters[i].textLength, 0u);
    EXPECT_EQ(clusters[i].fontSize, 12);
    ASSERT_LT(clusters[i].styleIndex, table.styles.size());
    EXPECT_EQ(table.styles[clusters[i].styleIndex].fill, "Red");
  }
  EXPECT_GT(clusters[0].advance, 0);
  EXPECT_EQ(clusters[2].ch, std::uint32_t('T'));
  // An empty text adds nothing.
  shape_generated_text(fonts, clusters, "", 7, chars, TextShapingSettings{}, table);
  EXPECT_EQ(clusters.size(), 6u);
}

TEST(ShadingAndBorders, ShadingOfEachPieceUnderEverything) {
  std::vector<ComposedFrame> frames(1);
  // Paragraph 1 stands in two columns; paragraphs 0 and 2 are not shaded.
  frames[0].lines = {line(0, 0, 0, 8), line(1, 0, 0, 20), line(1, 0, 0, 32), line(1, 1, 120, 10),
                     line(2, 1, 120, 22)};
  frames[0].decorations = {rect(0, 0, 1, 1, "Rule", 1)};
  ParaProps p;
  p.shadingOn = true;
  p.shadingColor = "Sky";
  p.shadingTint = 0.5f;
  p.shadingOffsets = {1, 2, 3, 4};  // top, left, bottom, right
  add_paragraph_shading_and_borders(frames, 1, p);
  EXPECT_EQ(frames[0].decorations, (std::vector<FrameDecoration>{rect(-2, 10, 104, 38), rect(118, 0, 224, 16),
                                                                 rect(0, 0, 1, 1, "Rule", 1)}));
  // Nothing for a paragraph with neither shading nor border.
  p.shadingOn = false;
  add_paragraph_shading_and_borders(frames, 1, p);
  EXPECT_EQ(frames[0].decorations.size(), 3u);
}

TEST(ShadingAndBorders, BordersBoxAParagraphSplitOverFrames) {
  struct Case {
    const char* name;
    FourSides weights;  // top, left, bottom, right
    std::vector<FrameDecoration> first, second;
  };
  // The paragraph's piece in frame 0 runs from 11 to 47, in frame 1 from 1 to 13.
  const std::vector<Case> cases = {
      // clang-format off
      {"all four sides",
       {1, 2, 3, 4},
       {rect(-2, 10, 104, 11), rect(-2, 11, 0, 47), rect(100, 11, 104, 47)},
       {rect(-2, 13, 104, 16), rect(-2, 1, 0, 13), rect(100, 1, 104, 13)}},
      {"no left side, negative right weight", {1, 0, 3, -4}, {rect(0, 10, 100, 11)}, {rect(0, 13, 100, 16)}},
      {"no top or bottom",
       {0, 2, 0, 4},
       {rect(-2, 11, 0, 47), rect(100, 11, 104, 47)},
       {rect(-2, 1, 0, 13), rect(100, 1, 104, 13)}},
  };
  // clang-format on
  for (const auto& c : cases) {
    std::vector<ComposedFrame> frames(2);
    frames[0].lines = {line(0, 0, 0, 20), line(0, 0, 0, 44)};
    frames[1].lines = {line(0, 0, 0, 10), line(1, 0, 0, 22)};
    ParaProps p;
    p.borderOn = true;
    p.borderColor = "Sky";
    p.borderTint = 0.5f;
    p.borderWeights = c.weights;
    add_paragraph_shading_and_borders(frames, 0, p);
    EXPECT_EQ(frames[0].decorations, c.first) << c.name;
    EXPECT_EQ(frames[1].decorations, c.second) << c.name;
  }
}

}  // namespace
}  // namespace pm
