#include "geom/measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geom/edit.h"
#include "geom/shapes.h"

namespace pm {
namespace {

double total_length(const std::vector<PathSegment>& segs) {
  double t = 0;
  for (const PathSegment& s : segs) t += s.length;
  return t;
}

TEST(Measure, SegmentsAndLengths) {
  auto segs = collect_path_segments(path_elements(rect_path({0, 0, 30, 40})));
  ASSERT_EQ(segs.size(), 4u);  // the closing side included
  EXPECT_EQ(segs[3].kind, SegmentKind::Line);
  EXPECT_NEAR(total_length(segs), 140, 1e-9);

  // A circle of radius 100 drawn with four cubics is 628.3 long (its own
  // length, within 0.001 pt of the known value for this approximation).
  auto circle = collect_path_segments(path_elements(ellipse_path({-100, -100, 100, 100})));
  ASSERT_EQ(circle.size(), 4u);
  EXPECT_EQ(circle[0].kind, SegmentKind::Cubic);
  EXPECT_NEAR(total_length(circle), 628.40668, 1e-3);

  // A quadratic: the parabola y = x² from 0 to 1 scaled (length known in
  // closed form).
  BezPath q{MoveTo{{0, 0}}, QuadTo{{0.5, 0}, {1, 1}}};
  auto qs = collect_path_segments(q);
  double exact = std::sqrt(5.0) / 2 + std::asinh(2.0) / 4;
  EXPECT_NEAR(qs[0].length, exact, 1e-6);
  EXPECT_TRUE(collect_path_segments({}).empty());
}

TEST(Measure, PointAtLength) {
  auto segs = collect_path_segments(path_elements(line_path({0, 0}, {100, 0})));
  double total = total_length(segs);
  struct Case {
    bool flip;
    double d;
    Point p;
    double angle;
  };
  const Case cases[] = {
      // clang-format off
      {false, 25, {25, 0}, 0},     {false, -5, {0, 0}, 0},     {false, 500, {100, 0}, 0},
      {true, 25, {75, 0}, std::numbers::pi},    {true, 0, {100, 0}, std::numbers::pi},
  };
  // clang-format on
  for (const Case& c : cases) {
    auto r = point_at_length(segs, total, c.flip, c.d);
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->point.x, c.p.x, 1e-4);
    EXPECT_NEAR(r->point.y, c.p.y, 1e-4);
    EXPECT_NEAR(r->angle, c.angle, 1e-9);
  }
  EXPECT_FALSE(point_at_length({}, 0, false, 3));

  // A quarter of a circle along its length lies a quarter of the way round.
  auto circle = collect_path_segments(path_elements(ellipse_path({-100, -100, 100, 100})));
  double len = total_length(circle);
  auto r = point_at_length(circle, len, false, len / 8);
  ASSERT_TRUE(r);
  EXPECT_NEAR(std::atan2(r->point.y, r->point.x), -3 * std::numbers::pi / 4, 1e-3);
  EXPECT_NEAR(length(r->point), 100, 0.03);
}

TEST(Measure, NearestPosition) {
  EXPECT_FALSE(nearest_path_position(PathData{}, {0, 0}));
  EXPECT_FALSE(nearest_path_position(PathData{{SubPath{{Anchor::corner({1, 1})}, true}}}, {0, 0}));

  PathData sq = rect_path({0, 0, 10, 10});
  auto n = nearest_path_position(sq, {4, -3});
  ASSERT_TRUE(n);
  EXPECT_EQ(n->segment, 0u);
  EXPECT_NEAR(n->point.x, 4, 1e-6);
  EXPECT_NEAR(n->point.y, 0, 1e-12);
  EXPECT_NEAR(n->distance, 3, 1e-9);
  // A straight side is the cubic through its handles: t follows that curve.
  EXPECT_NEAR(3 * n->t * n->t - 2 * n->t * n->t * n->t, 0.4, 1e-6);
  // The closing side of a closed subpath is searched too.
  n = nearest_path_position(sq, {-2, 5});
  EXPECT_EQ(n->segment, 3u);
  EXPECT_NEAR(n->t, 0.5, 1e-6);
  // Equal distances keep the first found.
  n = nearest_path_position(sq, {5, 5});
  EXPECT_EQ(n->segment, 0u);

  // On a circle: the nearest point lies on the ray from the centre.
  PathData two{{rect_path({100, 100, 110, 110}).subpaths[0], ellipse_path({-50, -50, 50, 50}).subpaths[0]}};
  n = nearest_path_position(two, {30, 40});
  EXPECT_EQ(n->subpath, 1u);
  EXPECT_NEAR(n->point.x / n->point.y, 0.75, 1e-3);
  EXPECT_NEAR(n->distance, 0, 0.03);
}

TEST(Edit, InsertAnchor) {
  SubPath line = line_path({0, 0}, {10, 0}).subpaths[0];
  EXPECT_EQ(insert_anchor(line, 0, 0.3), 1u);
  EXPECT_EQ(line.anchors[1], Anchor::corner(line.anchors[1].p));
  EXPECT_NEAR(line.anchors[1].p.x, 10 * (3 * 0.09 - 2 * 0.027), 1e-12);
  EXPECT_EQ(line.anchors[0], Anchor::corner({0, 0}));

  SubPath circle = ellipse_path({-10, -10, 10, 10}).subpaths[0];
  // The closing segment: the new anchor goes after the last one.
  EXPECT_EQ(insert_anchor(circle, 3, 0.5), 4u);
  ASSERT_EQ(circle.anchors.size(), 5u);
  const Anchor& mid = circle.anchors[4];
  EXPECT_TRUE(mid.smooth);
  EXPECT_NEAR(length(mid.p), 10, 0.01);
  // The shape is unchanged: the halves trace the same curve.
  EXPECT_NEAR(
      nearest_path_position(PathData{{circle}}, {-10 * std::sqrt(0.5), 10 * std::sqrt(0.5)})->distance, 0,
      0.03);
  EXPECT_EQ(insert_anchor(circle, 9, 0.5), 5u);  // off the subpath: nothing changes
  EXPECT_EQ(circle.anchors.size(), 5u);
}

TEST(Edit, EraseStretch) {
  SubPath open{{Anchor::corner({0, 0}), Anchor::corner({10, 0}), Anchor::corner({20, 0})}, false};
  auto pieces = erase_subpath_stretch(open, {1, 0.5}, {0, 0.5});  // given in any order
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].anchors, (std::vector<Anchor>{Anchor::corner({0, 0}), Anchor::corner({5, 0})}));
  EXPECT_EQ(pieces[1].anchors, (std::vector<Anchor>{Anchor::corner({15, 0}), Anchor::corner({20, 0})}));
  // Cutting from the very start leaves only the tail.
  pieces = erase_subpath_stretch(open, {0, 0}, {1, 0.5});
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].anchors.front().p, (Point{15, 0}));

  SubPath sq = rect_path({0, 0, 10, 10}).subpaths[0];
  pieces = erase_subpath_stretch(sq, {0, 0.5}, {1, 0.5});  // the middles: the same on either curve
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_FALSE(pieces[0].closed);
  std::vector<Point> pts;
  for (const Anchor& a : pieces[0].anchors) pts.push_back(a.p);
  EXPECT_EQ(pts, (std::vector<Point>{{10, 5}, {10, 10}, {0, 10}, {0, 0}, {5, 0}}));
  // Both positions on one side of a closed subpath: the way round remains.
  pieces = erase_subpath_stretch(sq, {2, 0.2}, {2, 0.6});
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].anchors.size(), 6u);
  // Points at t on the side's cubic (10, 10) to (0, 10): 10 - 10 × (3t² - 2t³).
  EXPECT_NEAR(pieces[0].anchors.front().p.x, 10 - 10 * (3 * 0.36 - 2 * 0.216), 1e-12);
  EXPECT_NEAR(pieces[0].anchors.back().p.x, 10 - 10 * (3 * 0.04 - 2 * 0.008), 1e-12);
  for (const Anchor& a : pieces[0].anchors) EXPECT_EQ(a, Anchor::corner(a.p));  // still straight
}

TEST(Edit, SmoothStretch) {
  // A zigzag between anchors 1 and 4 is smoothed out; the ends stay.
  SubPath zig;
  for (int i = 0; i <= 6; ++i) zig.anchors.push_back(Anchor::corner({i * 10.0, (i % 2) * 0.3}));
  SubPath out = smooth_subpath_stretch(zig, {1, 0}, {4, 0}, 1);
  EXPECT_FALSE(out.closed);
  EXPECT_EQ(out.anchors.front().p, zig.anchors.front().p);
  EXPECT_EQ(out.anchors.back().p, zig.anchors.back().p);
  EXPECT_LT(out.anchors.size(), zig.anchors.size());
  for (std::size_t i = 1; i < out.anchors.size(); ++i)
    EXPECT_GE(distance(out.anchors[i].p, out.anchors[i - 1].p), 1e-6);

  // A stretch through the closing side of a closed subpath ends on anchor 0.
  SubPath sq = rect_path({0, 0, 100, 100}).subpaths[0];
  SubPath s = smooth_subpath_stretch(sq, {2, 0.5}, {3, 1}, 0.5);
  EXPECT_TRUE(s.closed);
  EXPECT_EQ(s.anchors.front().p, (Point{0, 0}));
  EXPECT_NE(s.anchors.back().p, (Point{0, 0}));
  // A degenerate subpath comes back as it was.
  SubPath one{{Anchor::corner({1, 1})}, false};
  EXPECT_EQ(smooth_subpath_stretch(one, {0, 0}, {0, 1}, 1), one);
}

}  // namespace
}  // namespace pm
