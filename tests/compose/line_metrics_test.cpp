#include "compose/line_metrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "compose/compose_fixtures.h"
#include "fonts/style_lookup.h"

namespace pm {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

FontSet fonts() { return FontSet{&font_catalogue(), nullptr}; }

// A cluster of `size` points whose em box is `ascent` + `descent` high
// unless given otherwise.
ShapedCluster sized(double size, double ascent, double descent) {
  ShapedCluster c = test::clusters_of("x").front();
  c.fontSize = size;
  c.unitsScaleY = size / c.face->units_per_em;
  c.ascent = ascent;
  c.descent = descent;
  c.leading = 1.2 * size;
  return c;
}

TEST(LineMetrics, CharacterAlignmentAgainstTheLargestCluster) {
  using A = CharacterAlignment;
  struct Case {
    const char* name;
    A align;
    double ascent, descent, shift;  // of the 12-point cluster
    double lineAscent, lineDescent;
  };
  // The 24-point cluster: ascent 18, descent 6, so its em box runs from 18
  // above the baseline to 6 below.
  const std::vector<Case> cases = {
      {"baseline", A::Baseline, 9, 3, 0, 18, 6},
      {"raised by its baseline shift", A::Baseline, 9, 3, 20, 29, 6},
      {"lowered by its baseline shift", A::Baseline, 9, 3, -10, 18, 13},
      // Its em centre (3 above the baseline) meets the large one's (6 above):
      // raised 3, minus the shift of 10 lowers it by 7.
      {"em centre, lowered", A::EmCenter, 9, 3, -10, 18, 10},
      // Em box top 7.5 above the baseline meets 18: raised 10.5.
      {"em top grows the ascent", A::EmTop, 10, 6, 0, 20.5, 6},
      // Em box bottom 4.5 below meets 6 below: lowered 1.5.
      {"em bottom", A::EmBottom, 10, 6, 0, 18, 7.5},
      {"ideographic face top", A::IcfTop, 9, 3, 0, 18, 6},
      // Descent 8 against 6: raised 2, which does not take off descent.
      {"ideographic face bottom", A::IcfBottom, 14, 8, 0, 18, 8},
  };
  for (const auto& c : cases) {
    // The 12-point cluster before and after the large one on the baseline.
    for (const bool last : {false, true}) {
      std::vector<ShapedCluster> line{sized(12, c.ascent, c.descent), sized(24, 18, 6)};
      line[0].characterAlignment = std::uint8_t(c.align);
      line[0].baselineShift = c.shift;
      if (last) std::swap(line[0], line[1]);
      const LineMetrics m = line_metrics(line, 12, 14, fonts(), "Source Serif 4", "Regular");
      EXPECT_NEAR(m.ascent, c.lineAscent, 1e-9) << c.name << (last ? ", last" : "");
      EXPECT_NEAR(m.descent, c.lineDescent, 1e-9) << c.name << (last ? ", last" : "");
    }
  }
}

TEST(LineMetrics, LeadingAndLeadingModel) {
  using L = LeadingModel;
  struct Case {
    L model;
    double adjust;
  };
  // The reference (24 pt) cluster's em box runs from 18 above to 6 below.
  for (const Case& c : std::vector<Case>{
           {L::Roman, 0}, {L::AkiBelow, 6}, {L::AkiAbove, -18}, {L::Center, -6}, {L::CenterDown, -6}}) {
    std::vector<ShapedCluster> line{sized(12, 9, 3), sized(24, 18, 6), sized(12, 9, 3)};
    line[1].leadingModel = std::uint8_t(c.model);
    line[0].leading = kNaN;
    line[2].leading = 40;
    const LineMetrics m = line_metrics(line, 12, 14, fonts(), "Source Serif 4", "Regular");
    EXPECT_EQ(m.leading, 40);
    EXPECT_EQ(m.adjust, c.adjust) << int(c.model);
  }
  // Of two clusters of the largest size, the later one is the reference.
  std::vector<ShapedCluster> tie{sized(24, 18, 6), sized(24, 18, 6)};
  tie[1].leadingModel = std::uint8_t(L::AkiBelow);
  EXPECT_EQ(line_metrics(tie, 12, 14, fonts(), "", "").adjust, 6);
}

TEST(LineMetrics, EmptyParagraphMeasuredInItsFont) {
  const FontFace& face = static_face_ref(face_or_fallback(fonts(), "Source Serif 4", "Regular"));
  const LineMetrics m = line_metrics({}, 20, 24, fonts(), "Source Serif 4", "Regular");
  EXPECT_NEAR(m.ascent, face.ascent * 20 / face.units_per_em, 1e-9);
  EXPECT_NEAR(m.descent, face.descent * 20 / face.units_per_em, 1e-9);
  EXPECT_GT(m.descent, 0);
  EXPECT_EQ(m.leading, 24);
  EXPECT_EQ(m.adjust, 0);
}

TEST(LineBaseline, FirstLineNextLineAndGrid) {
  using FB = FirstBaseline;
  struct Case {
    const char* name;
    bool hasContent;
    FB first;
    double minimum;
    std::optional<std::pair<double, double>> grid;
    GridAlign align;
    bool firstLine;
    double y;
  };
  // Line: ascent 10, descent 3, leading 14, adjust 2. Column top 100; the
  // previous baseline 200 with adjust 5 and 6 points of paragraph space.
  const std::vector<Case> cases = {
      {"next line", true, FB::Ascent, 0, {}, GridAlign::None, false, 200 + 14 + 6 + 5 - 2},
      {"first baseline at the ascent", false, FB::Ascent, 0, {}, GridAlign::None, true, 110},
      {"cap height", false, FB::CapHeight, 0, {}, GridAlign::None, true, 107.2},
      {"leading", false, FB::Leading, 0, {}, GridAlign::None, true, 114},
      {"x height", false, FB::XHeight, 0, {}, GridAlign::None, true, 105},
      {"fixed, no minimum: on the column top", false, FB::Fixed, 0, {}, GridAlign::None, true, 100},
      {"fixed, minimum 20", false, FB::Fixed, 20, {}, GridAlign::None, true, 120},
      {"ascent beyond the minimum", false, FB::Ascent, 8, {}, GridAlign::None, true, 110},
      {"a NaN minimum keeps the offset", false, FB::Ascent, kNaN, {}, GridAlign::None, true, 110},
      // clang-format off
      {"grid: down to the next line", false, FB::Ascent, 0, std::pair{4.0, 12.0}, GridAlign::AllLines, true,
       112},
      {"grid: on a line stays", false, FB::Fixed, 12, std::pair{4.0, 12.0}, GridAlign::AllLines, true, 112},
      {"grid: a hair below a line goes up to it", false, FB::Fixed, 12 + 1e-7, std::pair{4.0, 12.0},
       GridAlign::AllLines, true, 112},
      {"grid: further below goes to the next line", false, FB::Fixed, 12.01, std::pair{4.0, 12.0},
       GridAlign::AllLines, true, 124},
      {"grid increment 0 is ignored", false, FB::Ascent, 0, std::pair{4.0, 0.0}, GridAlign::AllLines, true,
       110},
      {"grid not used by the paragraph", false, FB::Ascent, 0, std::pair{4.0, 12.0}, GridAlign::None, true,
       110},
      {"first line only: first line snaps", true, FB::Ascent, 0, std::pair{0.0, 12.0},
       GridAlign::FirstLineOnly, true, 228},
      {"first line only: later lines keep their leading", true, FB::Ascent, 0, std::pair{0.0, 12.0},
       GridAlign::FirstLineOnly, false, 223},
  };
  // clang-format on
  const LineMetrics m{10, 3, 14, 2};
  for (const auto& c : cases) {
    FlowPosition flow{c.hasContent, 200, 5, 6, 100};
    FrameSlot slot;
    slot.options.firstBaseline = c.first;
    slot.options.firstBaselineMin = c.minimum;
    slot.grid = c.grid;
    EXPECT_NEAR(line_baseline(m, flow, slot, c.align, c.firstLine), c.y, 1e-9) << c.name;
  }
}

TEST(LineBaseline, EstimatedFirstBaseline) {
  struct Case {
    FirstBaseline first;
    bool hasContent;
    double y;
  };
  // Size 20, leading 24, column top 100; previous baseline 200 and 6 of space.
  const std::vector<Case> cases = {
      // clang-format off
      {FirstBaseline::Ascent, false, 115},  {FirstBaseline::CapHeight, false, 110.8},
      {FirstBaseline::Leading, false, 124}, {FirstBaseline::XHeight, false, 107.5},
      {FirstBaseline::Fixed, false, 100},   {FirstBaseline::Ascent, true, 230},
  };
  // clang-format on
  for (const auto& c : cases) {
    FrameSlot slot;
    slot.options.firstBaseline = c.first;
    FlowPosition flow{c.hasContent, 200, 5, 6, 100};
    EXPECT_NEAR(estimated_first_baseline(flow, slot, 20, 24), c.y, 1e-9) << int(c.first);
  }
}

}  // namespace
}  // namespace pm
