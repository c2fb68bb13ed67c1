#include "doc/edit/stroke_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "doc/document.h"

namespace pm {
namespace {

Rect bounds_of(const BezPath& path) {
  Rect r{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
         -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  auto add = [&](Point p) {
    r.x0 = std::min(r.x0, p.x);
    r.y0 = std::min(r.y0, p.y);
    r.x1 = std::max(r.x1, p.x);
    r.y1 = std::max(r.y1, p.y);
  };
  for (const PathEl& el : path) {
    std::visit(
        [&](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, MoveTo> || std::is_same_v<E, LineTo>) add(e.p);
          if constexpr (std::is_same_v<E, QuadTo>) add(e.c), add(e.p);
          if constexpr (std::is_same_v<E, CurveTo>) add(e.c1), add(e.c2), add(e.p);
        },
        el);
  }
  return r;
}

std::size_t subpaths(const BezPath& path) {
  return static_cast<std::size_t>(std::count_if(
      path.begin(), path.end(), [](const PathEl& el) { return std::holds_alternative<MoveTo>(el); }));
}

// Nonzero winding of the straight-edged outline around a point.
int winding(const BezPath& path, Point q) {
  int w = 0;
  Point start{}, cur{};
  auto edge = [&](Point a, Point b) {
    if (a.y <= q.y) {
      if (b.y > q.y && cross(b - a, q - a) > 0) ++w;
    } else if (b.y <= q.y && cross(b - a, q - a) < 0) {
      --w;
    }
  };
  for (const PathEl& el : path) {
    if (const auto* m = std::get_if<MoveTo>(&el)) {
      start = cur = m->p;
    } else if (const auto* l = std::get_if<LineTo>(&el)) {
      edge(cur, l->p);
      cur = l->p;
    } else if (std::holds_alternative<ClosePath>(el)) {
      edge(cur, start);
      cur = start;
    }
  }
  return w;
}

const BezPath kLine{MoveTo{{0, 0}}, LineTo{{10, 0}}};

TEST(StrokeOps, ResolveStrokeType) {
  Document doc;
  doc.strokeStyles = {{"Dots", StrokeDotted{}}, {"Dots", StrokeWavy{}}, {"Loop", StrokeStyle{"Dots"}}};
  struct Case {
    StrokeType in;
    StrokeType want;
  } cases[] = {
      {StrokeSolid{}, StrokeSolid{}},
      {StrokeDashed{{3, 1}}, StrokeDashed{{3, 1}}},
      {StrokeStyle{"Dots"}, StrokeDotted{}},  // the first of the name
      {StrokeStyle{"Missing"}, StrokeSolid{}},
      {StrokeStyle{"Loop"}, StrokeSolid{}},  // a style naming a style again
  };
  for (const auto& c : cases) EXPECT_EQ(resolve_stroke_type(doc, c.in), c.want);
}

TEST(StrokeOps, PlainKindsHaveNoOutline) {
  for (const StrokeType& type :
       {StrokeType{StrokeSolid{}}, StrokeType{StrokeDashed{{2, 2}}}, StrokeType{StrokeDotted{}},
        StrokeType{StrokeStyle{"X"}}, StrokeType{StrokeStripes{}}})
    EXPECT_FALSE(styled_stroke_outline(type, kLine, 3, 0.05).has_value());
  EXPECT_FALSE(styled_stroke_outline(StrokeThinThin{}, kLine, 0, 0.05).has_value());
  EXPECT_FALSE(styled_stroke_outline(StrokeThinThin{}, BezPath{MoveTo{{1, 1}}}, 3, 0.05).has_value());
}

TEST(StrokeOps, BandsOfAStraightLine) {
  // Thin-thin of weight 3 along y = 0: bands [-1.5, -0.5] and [0.5, 1.5].
  const auto outline = styled_stroke_outline(StrokeThinThin{}, kLine, 3, 0.05);
  ASSERT_TRUE(outline.has_value());
  EXPECT_EQ(subpaths(*outline), 2u);
  const Rect b = bounds_of(*outline);
  EXPECT_NEAR(b.x0, 0, 1e-9);
  EXPECT_NEAR(b.x1, 10, 1e-9);
  EXPECT_NEAR(b.y0, -1.5, 1e-9);
  EXPECT_NEAR(b.y1, 1.5, 1e-9);
  EXPECT_NE(winding(*outline, {5, 1}), 0);
  EXPECT_NE(winding(*outline, {5, -1}), 0);
  EXPECT_EQ(winding(*outline, {5, 0}), 0);  // the gap between the bands
  // Stripes use their own bands: one band in the middle third.
  const auto stripes = styled_stroke_outline(StrokeStripes{{{1.0 / 3, 1.0 / 3}}}, kLine, 3, 0.05);
  ASSERT_TRUE(stripes.has_value());
  EXPECT_NE(winding(*stripes, {5, 0}), 0);
  EXPECT_EQ(winding(*stripes, {5, 1}), 0);
}

TEST(StrokeOps, ClosedPathBandsAreRings) {
  const BezPath square{MoveTo{{0, 0}}, LineTo{{10, 0}}, LineTo{{10, 10}}, LineTo{{0, 10}}, ClosePath{}};
  const auto outline = styled_stroke_outline(StrokeThickThick{}, square, 2, 0.05);
  ASSERT_TRUE(outline.has_value());
  EXPECT_EQ(subpaths(*outline), 4u);        // two rings per band
  EXPECT_EQ(winding(*outline, {5, 5}), 0);  // the inside stays empty
  EXPECT_NE(winding(*outline, {5, 0.8}), 0);
  EXPECT_EQ(winding(*outline, {5, 0}), 0);  // between the bands
}

TEST(StrokeOps, WavyAndHashedStayWithinTheWeight) {
  const BezPath line{MoveTo{{0, 0}}, LineTo{{20, 0}}};
  const auto wavy = styled_stroke_outline(StrokeWavy{}, line, 2, 0.05);
  ASSERT_TRUE(wavy.has_value());
  const Rect w = bounds_of(*wavy);
  EXPECT_LE(w.y1, 1.05);  // up to the mitres of the flattened wave
  EXPECT_GE(w.y0, -1.05);
  EXPECT_GT(w.y1, 0.5);
  const auto hashed = styled_stroke_outline(StrokeHashed{}, line, 2, 0.05);
  ASSERT_TRUE(hashed.has_value());
  EXPECT_EQ(subpaths(*hashed), 5u);  // one hatch every 4 points
  const Rect h = bounds_of(*hashed);
  EXPECT_NEAR(h.y0, -1, 1e-9);
  EXPECT_NEAR(h.y1, 1, 1e-9);
}

TEST(StrokeOps, ArrowheadsOnALine) {
  const BezPath line{MoveTo{{0, 0}}, LineTo{{100, 0}}};
  Stroke stroke = default_stroke();
  stroke.weight = 2;
  EXPECT_FALSE(arrowhead_shapes(line, stroke, false).has_value());  // no heads
  stroke.start = Arrowhead::Bar;
  stroke.end = Arrowhead::Triangle;
  EXPECT_FALSE(arrowhead_shapes(line, stroke, true).has_value());  // closed
  const auto r = arrowhead_shapes(line, stroke, false);
  ASSERT_TRUE(r.has_value());
  ASSERT_EQ(r->heads.size(), 2u);
  // The bar: stroked across the start, as wide as the stroke.
  EXPECT_FALSE(r->heads[0].filled);
  EXPECT_EQ(r->heads[0].width, 2.0);
  EXPECT_EQ(bounds_of(r->heads[0].outline), (Rect{0, -6, 0, 6}));
  // The triangle: filled, its tip at the end, 10 points long.
  EXPECT_TRUE(r->heads[1].filled);
  const Rect tri = bounds_of(r->heads[1].outline);
  EXPECT_NEAR(tri.x0, 90, 1e-9);
  EXPECT_NEAR(tri.x1, 100, 1e-9);
  EXPECT_NEAR(tri.y1, 4, 1e-9);
  // The line now stops inside the triangle; the bar leaves the start alone.
  EXPECT_EQ(r->path[0], (PathEl{MoveTo{{0, 0}}}));
  EXPECT_EQ(r->path[1], (PathEl{LineTo{{92, 0}}}));
}

TEST(StrokeOps, ArrowheadSizeAndDirection) {
  // A thin stroke sizes heads from 0.5; the end head follows the curve's
  // last tangent (straight down here).
  const BezPath curve{MoveTo{{0, 0}}, CurveTo{{10, 0}, {20, 10}, {20, 20}}};
  Stroke stroke = default_stroke();
  stroke.weight = 0.1;
  stroke.end = Arrowhead::CircleSolid;
  const auto r = arrowhead_shapes(curve, stroke, false);
  ASSERT_TRUE(r.has_value());
  ASSERT_EQ(r->heads.size(), 1u);
  const Rect c = bounds_of(r->heads[0].outline);
  EXPECT_NEAR(c.x1 - c.x0, 2.5, 1e-9);  // radius 2.5 × 0.5
  EXPECT_NEAR((c.y0 + c.y1) / 2, 20, 1e-9);
  stroke.end = Arrowhead::Simple;
  const auto s = arrowhead_shapes(curve, stroke, false);
  ASSERT_TRUE(s.has_value());
  const Rect v = bounds_of(s->heads[0].outline);
  EXPECT_NEAR(v.y1, 20, 1e-9);  // the tip
  EXPECT_NEAR(v.y0, 18, 1e-9);  // 4 × 0.5 back up the curve
  EXPECT_EQ(s->path, curve);    // an open head does not shorten the path
}

}  // namespace
}  // namespace pm
