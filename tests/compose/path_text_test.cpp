#include "compose/path_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fonts/catalogue.h"
#include "fonts/glyphs.h"
#include "geom/shapes.h"

namespace pm {
namespace {

const FontFace& face() { return static_face_ref(compiled_in_default_face()); }

// One line of "H" glyphs 10 wide from x = 0, baseline 20, styles as given.
ComposedStory line_of_h(std::vector<std::uint32_t> styles, double skew = 0) {
  ComposedStory s;
  RunStyle plain;
  plain.skew = skew;
  s.runStyles = {plain, plain};
  ComposedFrame f;
  ComposedLine line;
  line.baseline = 20;
  line.ascent = 8;
  line.descent = 2;
  const double scale = 10 / face().units_per_em;
  for (std::size_t i = 0; i < styles.size(); ++i) {
    GlyphCluster g;
    g.face = &face();
    g.glyph = glyph_for_char(face(), 'H');
    g.x = 10.0 * double(i);
    g.width = 10;
    g.xScale = g.yScale = scale;
    g.textStart = i;
    g.textLength = 1;
    g.styleIndex = styles[i];
    line.clusters.push_back(g);
  }
  f.lines = {line};
  s.frames = {f};
  return s;
}

std::vector<Point> points_of(const BezPath& path) {
  std::vector<Point> out;
  for (const PathEl& el : path) {
    if (const auto* m = std::get_if<MoveTo>(&el)) out.push_back(m->p);
    if (const auto* l = std::get_if<LineTo>(&el)) out.push_back(l->p);
    if (const auto* q = std::get_if<QuadTo>(&el)) out.push_back(q->p);
    if (const auto* c = std::get_if<CurveTo>(&el)) out.push_back(c->p);
  }
  return out;
}

const PathData straight = line_path({0, 100}, {300, 100});

std::vector<Point> placed(const ComposedStory& s, PathType type, const PathData& path = straight) {
  const auto groups = place_glyphs_on_path(s, s.frames[0], path, type);
  EXPECT_EQ(groups.size(), 1u);
  return groups.empty() ? std::vector<Point>{} : points_of(groups[0].second);
}

TEST(TypeOnPath, AlignmentPutsTheChosenLineOnThePath) {
  const ComposedStory s = line_of_h({0});
  const std::vector<Point> base = placed(s, {0, false, PathAlign::Baseline});
  ASSERT_FALSE(base.empty());
  struct Case {
    const char* name;
    PathAlign align;
    double dy;  // shift against baseline alignment
  };
  const Case cases[] = {{"ascender", PathAlign::Ascender, 8},
                        {"descender", PathAlign::Descender, -2},
                        // clang-format off
                        {"center", PathAlign::Center, 3}};
  // clang-format on
  for (const Case& c : cases) {
    const std::vector<Point> pts = placed(s, {0, false, c.align});
    ASSERT_EQ(pts.size(), base.size()) << c.name;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      EXPECT_NEAR(pts[i].x, base[i].x, 1e-9) << c.name;
      EXPECT_NEAR(pts[i].y, base[i].y + c.dy, 1e-9) << c.name;
    }
  }
  // Baseline alignment: the glyph stands on y = 100, above it.
  double lowest = -1e9, highest = 1e9;
  for (const Point& p : base) {
    lowest = std::max(lowest, p.y);
    highest = std::min(highest, p.y);
  }
  EXPECT_NEAR(lowest, 100, 0.01);
  EXPECT_LT(highest, 95);
}

TEST(TypeOnPath, FlipReadsFromTheEndUpsideDown) {
  const ComposedStory s = line_of_h({0});
  const std::vector<Point> plain = placed(s, {20, false, PathAlign::Baseline});
  const std::vector<Point> flipped = placed(s, {20, true, PathAlign::Baseline});
  ASSERT_EQ(plain.size(), flipped.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    EXPECT_NEAR(flipped[i].x, 300 - plain[i].x, 1e-6);
    EXPECT_NEAR(flipped[i].y, 200 - plain[i].y, 1e-6);
  }
}

TEST(TypeOnPath, GlyphsPastTheEndPileUpThere) {
  const ComposedStory s = line_of_h({0, 0});
  const PathData short_path = line_path({0, 100}, {4, 100});
  const auto groups = place_glyphs_on_path(s, s.frames[0], short_path, {0, false, PathAlign::Baseline});
  ASSERT_EQ(groups.size(), 1u);
  const std::vector<Point> pts = points_of(groups[0].second);
  ASSERT_EQ(pts.size() % 2, 0u);
  const std::size_t half = pts.size() / 2;
  for (std::size_t i = 0; i < half; ++i) EXPECT_NEAR(pts[i].x, pts[i + half].x, 1e-9);
}

TEST(TypeOnPath, GroupsFollowStyles) {
  const ComposedStory s = line_of_h({0, 1, 0});
  const auto groups = place_glyphs_on_path(s, s.frames[0], straight, {0, false, PathAlign::Baseline});
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].first, 0u);
  EXPECT_EQ(groups[1].first, 1u);
  EXPECT_EQ(groups[0].second.size(), 2 * groups[1].second.size());
  EXPECT_TRUE(place_glyphs_on_path(s, s.frames[0], PathData{}, {}).empty());
}

TEST(TypeOnPath, SkewSlantsAlongThePath) {
  const std::vector<Point> upright = placed(line_of_h({0}), {0, false, PathAlign::Baseline});
  const std::vector<Point> slanted = placed(line_of_h({0}, 12), {0, false, PathAlign::Baseline});
  ASSERT_EQ(upright.size(), slanted.size());
  const double k = -std::tan(12 * std::numbers::pi / 180);
  for (std::size_t i = 0; i < upright.size(); ++i) {
    EXPECT_NEAR(slanted[i].y, upright[i].y, 1e-9);
    EXPECT_NEAR(slanted[i].x - upright[i].x, k * (upright[i].y - 100), 1e-9);
  }
}

}  // namespace
}  // namespace pm
