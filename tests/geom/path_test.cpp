#include "geom/path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geom/shapes.h"
#include "geom/transform.h"

namespace pm {
namespace {

constexpr double kKappa = 0.5522847498307936;

void expect_near(Point a, Point b, double eps = 1e-9) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
}

TEST(Shapes, RectEllipseLine) {
  PathData r = rect_path({10, 20, 0, 5});
  ASSERT_EQ(r.subpaths.size(), 1u);
  EXPECT_TRUE(r.subpaths[0].closed);
  std::vector<Anchor> want{Anchor::corner({0, 5}), Anchor::corner({10, 5}), Anchor::corner({10, 20}),
                           Anchor::corner({0, 20})};
  EXPECT_EQ(r.subpaths[0].anchors, want);

  PathData e = ellipse_path({0, 0, 200, 100});
  const auto& as = e.subpaths[0].anchors;
  ASSERT_EQ(as.size(), 4u);
  EXPECT_EQ(as[0], (Anchor{{0, 50}, {0, 50 + 50 * kKappa}, {0, 50 - 50 * kKappa}, true}));
  EXPECT_EQ(as[1], (Anchor{{100, 0}, {100 - 100 * kKappa, 0}, {100 + 100 * kKappa, 0}, true}));
  EXPECT_EQ(as[2].p, (Point{200, 50}));
  EXPECT_EQ(as[3].p, (Point{100, 100}));
  for (const Anchor& a : as) EXPECT_TRUE(is_smooth_anchor(a));

  PathData l = line_path({1, 2}, {3, 4});
  EXPECT_FALSE(l.subpaths[0].closed);
  EXPECT_EQ(l.subpaths[0].anchors, (std::vector<Anchor>{Anchor::corner({1, 2}), Anchor::corner({3, 4})}));
}

TEST(Shapes, PolygonAndStar) {
  PathData hex = polygon_path_regular({0, 0}, 10, 6, 0);
  const auto& h = hex.subpaths[0].anchors;
  ASSERT_EQ(h.size(), 6u);
  expect_near(h[0].p, {0, -10});                                   // straight above
  expect_near(h[1].p, {10 * std::sin(std::numbers::pi / 3), -5});  // then clockwise on the page
  EXPECT_EQ(polygon_path_regular({0, 0}, 10, 1, 0).subpaths[0].anchors.size(), 3u);
  expect_near(polygon_path_regular({5, 5}, 10, 4, 90).subpaths[0].anchors[0].p, {15, 5});

  PathData star = star_path({0, 0}, 10, 4, 5, 0);
  const auto& s = star.subpaths[0].anchors;
  ASSERT_EQ(s.size(), 10u);
  EXPECT_TRUE(star.subpaths[0].closed);
  for (std::size_t k = 0; k < s.size(); ++k) {
    EXPECT_NEAR(length(s[k].p), k % 2 == 0 ? 10 : 4, 1e-9);
    EXPECT_FALSE(s[k].smooth);
  }
  expect_near(s[0].p, {0, -10});
}

TEST(BezPath, SubpathElements) {
  SubPath sub{{Anchor::corner({0, 0}), Anchor{{10, 0}, {8, 0}, {12, 0}, true}, Anchor::corner({10, 10})},
              true};
  BezPath els = path_to_bezpath(sub);
  BezPath want{MoveTo{{0, 0}}, CurveTo{{0, 0}, {8, 0}, {10, 0}}, CurveTo{{12, 0}, {10, 10}, {10, 10}},
               LineTo{{0, 0}}, ClosePath{}};
  EXPECT_EQ(els, want);
  sub.closed = false;
  EXPECT_EQ(path_to_bezpath(sub).size(), 3u);
  EXPECT_TRUE(path_to_bezpath(SubPath{}).empty());
  // Handles within 1e-9 of their points still make a straight side.
  SubPath nearly{{Anchor{{0, 0}, {0, 0}, {1e-10, 0}, false}, Anchor::corner({5, 0})}, false};
  EXPECT_EQ(path_to_bezpath(nearly)[1], PathEl(LineTo{{5, 0}}));
}

TEST(BezPath, ElementsToPath) {
  // clang-format off
  BezPath els{MoveTo{{0, 0}},  LineTo{{10, 0}},  CurveTo{{14, 0}, {20, 6}, {20, 10}},
              QuadTo{{20, 20}, {0, 20}}, LineTo{{0, 1e-8}}, ClosePath{}, MoveTo{{50, 50}}, LineTo{{60, 50}}};
  // clang-format on
  PathData p = elements_to_path(els);
  ASSERT_EQ(p.subpaths.size(), 2u);
  const SubPath& a = p.subpaths[0];
  EXPECT_TRUE(a.closed);
  ASSERT_EQ(a.anchors.size(), 4u);  // the last point within 1e-7 of the first is dropped
  EXPECT_EQ(a.anchors[1].out, (Point{14, 0}));
  EXPECT_EQ(a.anchors[2].in, (Point{20, 6}));
  expect_near(a.anchors[2].out, {20, 10 + 20.0 / 3});  // quadratic raised to a cubic
  expect_near(a.anchors[3].in, {40.0 / 3, 20});
  EXPECT_FALSE(a.anchors[1].smooth);
  EXPECT_TRUE(a.anchors[2].smooth);
  EXPECT_FALSE(p.subpaths[1].closed);
  // Round trip through the elements.
  PathData e = ellipse_path({0, 0, 10, 10});
  EXPECT_EQ(elements_to_path(path_elements(e)), e);
}

TEST(Anchors, SmoothTest) {
  struct Case {
    Point left, right;
    bool smooth;
  };
  const Case cases[] = {
      {{-1, 0}, {1, 0}, true},         // opposite and collinear
      {{-1, 0}, {3, 0}, true},         // lengths may differ
      {{-1, 0}, {1, 1e-7}, true},      // within the tolerance
      {{-1, 0}, {1, 1e-3}, false},     // a kink
      {{1, 0}, {2, 0}, false},         // same side
      {{0, 0}, {1, 0}, false},         // one handle on the point
      {{-1e-10, 0}, {1, 0}, false},    // too short to count
      {{-100, 0}, {100, 5e-5}, true},  // tolerance grows with the handle lengths
  };
  for (const Case& c : cases) {
    Anchor a = anchor_from_directions({0, 0}, c.left, c.right);
    EXPECT_EQ(a.smooth, c.smooth) << c.right.x << "," << c.right.y;
    EXPECT_EQ(a.in, c.left);
    EXPECT_EQ(a.out, c.right);
  }
}

TEST(Transforms, ComposeAndDecompose) {
  Affine t = Affine::translate(10, 20), s = Affine::scale(2, 3);
  // The second argument is applied first.
  EXPECT_EQ(affine_multiply(t, s).apply({1, 1}), (Point{12, 23}));
  EXPECT_EQ(affine_multiply(s, t).apply({1, 1}), (Point{22, 63}));
  Affine m{2, 1, -1, 3, 5, 7};
  auto inv = affine_invert(m);
  ASSERT_TRUE(inv);
  Affine id = affine_multiply(*inv, m);
  EXPECT_NEAR(id.a, 1, 1e-12);
  EXPECT_NEAR(id.b, 0, 1e-12);
  EXPECT_NEAR(id.e, 0, 1e-12);
  EXPECT_FALSE(affine_invert(Affine{1, 2, 2, 4, 0, 0}));

  double c = std::cos(std::numbers::pi / 6), sn = std::sin(std::numbers::pi / 6);
  struct Case {
    Affine m;
    TransformParts want;
  };
  const Case cases[] = {
      {Affine{}, {1, 1, 0, 0}},
      {Affine::scale(2, -3), {2, -3, 0, 0}},
      {Affine{c, -sn, sn, c, 0, 0}, {1, 1, 30, 0}},  // 30° counter-clockwise on the page
      {Affine{-1, 0, 0, -1, 0, 0}, {1, 1, 180, 0}},  // never -180
      {Affine{-1, -1e-12, 0, -1, 0, 0}, {1, 1, 180, 0}},
      {Affine{1, 0, 1, 1, 0, 0}, {1, 1, 0, 45}},     // a shear
      {Affine{1e-13, 0, 1, 1, 4, 4}, {0, 0, 0, 0}},  // no first axis: all zero
  };
  for (const Case& k : cases) {
    TransformParts got = decompose_transform(k.m);
    EXPECT_NEAR(got.scale_x, k.want.scale_x, 1e-9);
    EXPECT_NEAR(got.scale_y, k.want.scale_y, 1e-9);
    EXPECT_NEAR(got.rotation, k.want.rotation, 1e-9);
    EXPECT_NEAR(got.skew, k.want.skew, 1e-9);
  }
}

TEST(Transforms, TransformPath) {
  PathData p{{SubPath{{Anchor{{1, 1}, {0, 1}, {2, 1}, true}}, true}}};
  PathData q = transformed_path(p, Affine{2, 0, 0, 2, 10, 0});
  EXPECT_EQ(q.subpaths[0].anchors[0], (Anchor{{12, 2}, {10, 2}, {14, 2}, true}));
  EXPECT_TRUE(q.subpaths[0].closed);
  EXPECT_EQ(p.subpaths[0].anchors[0].p, (Point{1, 1}));  // the copy leaves the original
  transform_path(p, Affine::translate(-1, -1));
  EXPECT_EQ(p.subpaths[0].anchors[0].p, (Point{0, 0}));
  PathData empty;
  transform_path(empty, Affine::scale(3, 3));
  EXPECT_TRUE(empty.subpaths.empty());
}

TEST(Bounds, ExactForCurves) {
  EXPECT_FALSE(path_bounds(PathData{}));
  EXPECT_FALSE(path_bounds(PathData{{SubPath{}, SubPath{}}}));
  EXPECT_EQ(*path_bounds(PathData{{SubPath{{Anchor::corner({3, 4})}, false}}}), (Rect{3, 4, 3, 4}));

  // The ellipse's box, not its control points' (which reach beyond nothing
  // here, but the curve must reach the sides exactly).
  Rect e = *path_bounds(ellipse_path({0, 0, 200, 100}));
  EXPECT_NEAR(e.x0, 0, 1e-9);
  EXPECT_NEAR(e.x1, 200, 1e-9);
  EXPECT_NEAR(e.y1, 100, 1e-9);

  // A bump whose control points rise to y = -40 while the curve peaks at -30.
  PathData bump{{SubPath{
      {Anchor{{0, 0}, {0, 0}, {0, -40}, false}, Anchor{{30, 0}, {30, -40}, {30, 0}, false}}, false}}};
  Rect b = *path_bounds(bump);
  EXPECT_NEAR(b.y0, -30, 1e-9);
  EXPECT_EQ(b.x0, 0);
  EXPECT_EQ(b.x1, 30);
  EXPECT_EQ(b.y1, 0);

  // Closing sides count, and several subpaths merge.
  PathData two{{SubPath{{Anchor::corner({0, 0}), Anchor{{10, 0}, {10, 0}, {10, 0}, false}}, true},
                SubPath{{Anchor::corner({-5, 7})}, false}}};
  EXPECT_EQ(*path_bounds(two), (Rect{-5, 0, 10, 7}));
  SubPath loop{{Anchor{{0, 0}, {-20, 20}, {0, 0}, false}, Anchor{{10, 0}, {10, 0}, {30, 20}, false}}, true};
  Rect l = *path_bounds(PathData{{loop}});
  EXPECT_NEAR(l.y1, 15, 1e-9);  // the closing curve dips to 3/4 of its handles
}

}  // namespace
}  // namespace pm
