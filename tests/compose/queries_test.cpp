#include "compose/queries.h"

#include <gtest/gtest.h>

#include "fonts/catalogue.h"

namespace pm {
namespace {

GlyphCluster cluster(double x, double width, std::uint64_t start, std::uint64_t length, bool rtl = false) {
  GlyphCluster c;
  c.x = x;
  c.width = width;
  c.textStart = start;
  c.textLength = length;
  c.rtl = rtl;
  return c;
}

// A line of one-byte clusters 10 wide from x = 0, text [start, end).
ComposedLine line_of(std::uint64_t start, std::uint64_t end, double baseline, bool ends_here) {
  ComposedLine l;
  for (std::uint64_t o = start; o < end; ++o)
    l.clusters.push_back(cluster(10.0 * double(o - start), 10, o, 1));
  l.textStart = start;
  l.textEnd = end;
  l.baseline = baseline;
  l.ascent = 8;
  l.descent = 2;
  l.leftX = 0;
  l.rightX = 100;
  l.endX = 10.0 * double(end - start);
  l.endsHere = ends_here;
  return l;
}

// "abcd efgh" wrapped after the space: [0, 5) and [5, 9); then an empty
// frame.
ComposedStory two_lines() {
  ComposedStory s;
  ComposedFrame f;
  f.lines = {line_of(0, 5, 10, false), line_of(5, 9, 22, true)};
  f.columns = {Rect{0, 0, 100, 100}};
  s.frames = {f, ComposedFrame{}};
  s.frames[1].textStart = s.frames[1].textEnd = 9;
  return s;
}

TEST(ComposedQueries, CaretPosition) {
  const ComposedStory s = two_lines();
  struct Case {
    const char* name;
    std::uint64_t offset;
    std::optional<CaretPosition> expected;
  };
  const Case cases[] = {
      {"start", 0, CaretPosition{0, 0, 10, 8, 2}},
      {"inside the first line", 2, CaretPosition{0, 20, 10, 8, 2}},
      {"the seam goes to the next line", 5, CaretPosition{0, 0, 22, 8, 2}},
      {"end of the paragraph stays on its last line", 9, CaretPosition{0, 40, 22, 8, 2}},
      {"overset text", 10, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(caret_position(s, c.offset), c.expected) << c.name;
  EXPECT_FALSE(caret_position(ComposedStory{}, 0).has_value());

  // A line end that does not close its paragraph, with no line after it.
  ComposedStory cut = s;
  cut.frames[0].lines.pop_back();
  EXPECT_EQ(caret_position(cut, 5), (CaretPosition{0, 50, 10, 8, 2}));
}

// Only the frames around an offset are read; which line holds it is the
// same as reading every line: seams between frames, a frame without lines.
TEST(ComposedQueries, CaretPositionAcrossFrames) {
  ComposedStory s;
  s.frames.resize(4);
  s.frames[0].lines = {line_of(0, 5, 10, false), line_of(5, 9, 22, true)};
  s.frames[2].lines = {line_of(9, 14, 10, false), line_of(14, 20, 22, false)};
  s.frames[3].lines = {line_of(20, 26, 10, true)};
  const struct {
    std::uint64_t offset;
    std::optional<CaretPosition> expected;
  } cases[] = {
      {9, CaretPosition{0, 40, 22, 8, 2}},
      {10, CaretPosition{2, 10, 10, 8, 2}},
      {14, CaretPosition{2, 0, 22, 8, 2}},
      {20, CaretPosition{3, 0, 10, 8, 2}},
      {23, CaretPosition{3, 30, 10, 8, 2}},
      {26, CaretPosition{3, 60, 10, 8, 2}},
      {27, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(caret_position(s, c.offset), c.expected) << c.offset;
}

TEST(ComposedQueries, CaretXInsideMultiByteClusters) {
  struct Case {
    const char* name;
    bool rtl;
    std::uint64_t offset;
    double x;
  };
  const Case cases[] = {
      {"middle, left to right", false, 1, 105},
      {"middle, right to left", true, 1, 105},
      // clang-format off
      {"start, left to right", false, 0, 100},  {"start, right to left", true, 0, 110},
      {"past the cluster, left to right", false, 2, 120}, {"past the cluster, right to left", true, 2, 100},
  };
  // clang-format on
  for (const Case& c : cases) {
    ComposedLine l;
    l.clusters = {cluster(100, 10, 0, 2, c.rtl)};
    l.textEnd = 2;
    l.endX = 120;
    EXPECT_DOUBLE_EQ(caret_x_in_line(l, c.offset), c.x) << c.name;
  }
  ComposedLine generated;
  generated.clusters = {cluster(0, 10, 0, 0)};
  generated.endX = 33;
  EXPECT_DOUBLE_EQ(caret_x_in_line(generated, 0), 33);
}

TEST(ComposedQueries, TextOffsetAtPoint) {
  const ComposedStory s = two_lines();
  struct Case {
    const char* name;
    std::uint64_t frame;
    double x, y;
    std::optional<std::uint64_t> expected;
  };
  const Case cases[] = {
      {"left of the first cluster", 0, -5, 10, 0},
      {"over a cluster's right half", 0, 27, 10, 3},
      {"past a line that does not end its paragraph", 0, 80, 10, 5},
      {"past the paragraph's last line", 0, 80, 22, 9},
      {"above the first line", 0, 12, -50, 1},
      {"exactly between the lines: the earlier wins", 0, 3, 13, 0},
      {"a frame without lines: its start", 1, 0, 0, 9},
      {"no such frame", 2, 0, 0, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(text_offset_at_point(s, c.frame, c.x, c.y), c.expected) << c.name;

  // Two columns: a point far from every line falls back to the first line.
  ComposedStory wide = s;
  wide.frames[0].columns.push_back(Rect{200, 0, 300, 100});
  EXPECT_EQ(text_offset_at_point(wide, 0, 500, 22), std::optional<std::uint64_t>(5));
}

TEST(ComposedQueries, RightToLeftStopsAndSteps) {
  // Three right-to-left clusters [0, 3) drawn from x = 30 leftwards.
  ComposedStory s;
  ComposedFrame f;
  ComposedLine l;
  l.clusters = {cluster(20, 10, 0, 1, true), cluster(10, 10, 1, 1, true), cluster(0, 10, 2, 1, true)};
  l.textEnd = 3;
  l.endsHere = true;
  l.ascent = 8;
  l.descent = 2;
  l.baseline = 10;
  f.lines = {l};
  s.frames = {f};

  const std::vector<CaretStop> stops = line_caret_stops(l);
  const std::vector<CaretStop> expected{{0, 30}, {1, 20}, {2, 10}, {3, 0}};
  EXPECT_EQ(stops, expected);
  EXPECT_TRUE(line_direction_at(s, 1));
  EXPECT_EQ(text_offset_at_point(s, 0, 21, 10), std::optional<std::uint64_t>(1));
  EXPECT_EQ(text_offset_at_point(s, 0, 25, 10), std::optional<std::uint64_t>(0));  // tie: smaller offset
  EXPECT_EQ(visual_caret_step(s, 1, true), std::optional<std::uint64_t>(2));
  EXPECT_EQ(visual_caret_step(s, 1, false), std::optional<std::uint64_t>(0));
  EXPECT_FALSE(visual_caret_step(s, 3, true).has_value());  // already leftmost
  EXPECT_FALSE(visual_caret_step(two_lines(), 1, true).has_value());
  EXPECT_FALSE(line_direction_at(two_lines(), 1));
}

TEST(ComposedQueries, SidewaysGlyphTransform) {
  const FontFace& face = static_face_ref(compiled_in_default_face());
  GlyphCluster plain = cluster(0, 10, 0, 1);
  plain.face = &face;
  ComposedLine line;
  line.baseline = 10;
  EXPECT_FALSE(sideways_glyph_transform(line, plain).has_value());

  GlyphCluster upright = plain;
  upright.upright = true;
  upright.xScale = upright.yScale = 10 / face.units_per_em;
  const auto t = sideways_glyph_transform(line, upright);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->a, 6.123233995736766e-17);
  EXPECT_EQ(t->b, -1);
  EXPECT_EQ(t->c, 1);
  EXPECT_EQ(t->d, 6.123233995736766e-17);

  // A tate-chu-yoko group turns about its centre line, which lies between
  // the ascent and the (positive) descent. The placement sits in the line.
  line.baseline = 50;
  line.tcyGroups = {TcyPlacement{7, 7, 7}, TcyPlacement{2, 3, 10}};
  GlyphCluster group = plain;
  group.tcyGroup = 2;
  const auto g = sideways_glyph_transform(line, group);
  ASSERT_TRUE(g.has_value());
  const double k = 6.123233995736766e-17;
  const double centre = (face.ascent - face.descent) / 2 / face.units_per_em;
  const double px = 2, py = 50 - centre * 10, shift = 5;
  EXPECT_DOUBLE_EQ(g->e, px - py + k * (shift - px));
  EXPECT_DOUBLE_EQ(g->f, px + py - shift - k * py);

  // An index the line does not hold is no group: the glyph keeps its turn.
  group.tcyGroup = 3;
  EXPECT_FALSE(sideways_glyph_transform(line, group).has_value());
}

}  // namespace
}  // namespace pm
