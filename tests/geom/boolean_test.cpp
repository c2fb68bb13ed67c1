#include "geom/boolean.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geom/bezier.h"
#include "geom/shapes.h"
#include "geom/trace.h"

namespace pm {
namespace {

std::vector<Point> flatten(const SubPath& sub) {
  std::vector<Point> pts;
  for (std::size_t k = 0; k < sub.anchors.size(); ++k) {
    CubicBez c = subpath_segment(sub, k);
    for (int i = 0; i < 64; ++i) pts.push_back(c.eval(i / 64.0));
  }
  return pts;
}

bool inside(const std::vector<Point>& poly, Point q) {
  bool in = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    if ((poly[i].y > q.y) != (poly[j].y > q.y) &&
        q.x < (poly[j].x - poly[i].x) * (q.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      in = !in;
  }
  return in;
}

// A point just inside the polygon, beside the middle of its longest edge.
Point inner_point(const std::vector<Point>& poly) {
  std::size_t best = 0;
  double len = -1;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    double l = distance(poly[i], poly[(i + 1) % poly.size()]);
    if (l > len) len = l, best = i;
  }
  Point a = poly[best], b = poly[(best + 1) % poly.size()];
  Point normal = Point{-(b.y - a.y), b.x - a.x} * (1 / len);
  double side = signed_area(poly) > 0 ? 1 : -1;  // clockwise on the page: the inside is on the right
  return lerp(a, b, 0.5) + normal * (side * 1e-3);
}

// The area of the region, taking nested subpaths as holes (even-odd).
double region_area(const PathData& path) {
  std::vector<std::vector<Point>> polys;
  for (const SubPath& s : path.subpaths) polys.push_back(flatten(s));
  double area = 0;
  for (std::size_t i = 0; i < polys.size(); ++i) {
    int depth = 0;
    Point probe = inner_point(polys[i]);
    for (std::size_t j = 0; j < polys.size(); ++j)
      if (j != i && inside(polys[j], probe)) ++depth;
    area += (depth % 2 ? -1 : 1) * std::fabs(signed_area(polys[i]));
  }
  return area;
}

// The handle rules of every result subpath.
void expect_well_formed(const PathData& path) {
  for (const SubPath& s : path.subpaths) {
    EXPECT_TRUE(s.closed);
    ASSERT_GE(s.anchors.size(), 2u);
    if (s.anchors.size() > 2) {
      EXPECT_GT(distance(s.anchors.back().p, s.anchors.front().p), 1e-6);
    }
    for (const Anchor& a : s.anchors) EXPECT_EQ(a.smooth, is_smooth_anchor(a));
  }
}

PathData circle(double cx, double cy, double r) { return ellipse_path({cx - r, cy - r, cx + r, cy + r}); }

double lens(double r, double d) {
  if (d >= 2 * r) return 0;
  return 2 * r * r * std::acos(d / (2 * r)) - d / 2 * std::sqrt(4 * r * r - d * d);
}

struct Pair {
  const char* name;
  PathData a, b;
  double area_a, area_b, common;
};

TEST(Pathfinder, AreasOfTwoShapes) {
  const double c = std::numbers::pi * 100 * 100;
  const Pair pairs[] = {
      {"circles overlapping", circle(0, 0, 100), circle(100, 0, 100), c, c, lens(100, 100)},
      {"circles disjoint", circle(0, 0, 100), circle(300, 0, 100), c, c, 0},
      {"circles nested", circle(0, 0, 100), circle(10, 0, 50), c, c / 4, c / 4},
      {"circles touching", circle(0, 0, 100), circle(200, 0, 100), c, c, 0},
      {"circles identical", circle(0, 0, 100), circle(0, 0, 100), c, c, c},
      {"rects overlapping", rect_path({0, 0, 100, 100}), rect_path({50, 50, 150, 150}), 1e4, 1e4, 2500},
      {"rects disjoint", rect_path({0, 0, 100, 100}), rect_path({200, 0, 300, 100}), 1e4, 1e4, 0},
      {"rects nested", rect_path({0, 0, 100, 100}), rect_path({25, 25, 75, 75}), 1e4, 2500, 2500},
      {"rects touching", rect_path({0, 0, 100, 100}), rect_path({100, 0, 200, 100}), 1e4, 1e4, 0},
      {"rects identical", rect_path({0, 0, 100, 100}), rect_path({0, 0, 100, 100}), 1e4, 1e4, 1e4},
      {"rects sharing edges", rect_path({0, 0, 100, 100}), rect_path({50, 0, 150, 100}), 1e4, 1e4, 5000},
      {"rect and circle", rect_path({0, -100, 100, 100}), circle(0, 0, 100), 2e4, c, c / 2},
  };
  for (const Pair& p : pairs) {
    const double uni = p.area_a + p.area_b - p.common;
    const std::pair<PathfinderOp, double> ops[] = {
        {PathfinderOp::Add, uni},
        {PathfinderOp::Subtract, p.area_a - p.common},
        {PathfinderOp::Intersect, p.common},
        {PathfinderOp::Exclude, uni - p.common},
        {PathfinderOp::MinusBack, p.area_b - p.common},
    };
    const std::vector<PathData> operands{p.a, p.b};
    for (auto [op, want] : ops) {
      SCOPED_TRACE(std::string(p.name) + " " + std::string(json::wire_name(op)));
      std::optional<PathData> got = pathfinder(op, operands);
      // Nothing left may come back as none or as a sliver of no area.
      double area = got ? region_area(*got) : 0;
      EXPECT_NEAR(area, want, 0.001 * std::max(want, std::min(p.area_a, p.area_b)));
      if (want == 0 && got) {
        EXPECT_LT(area, 1e-6 * uni);
      }
      if (got) {
        expect_well_formed(*got);
      }
    }
  }
}

PathData polygon(std::initializer_list<Point> pts) {
  SubPath sub;
  sub.closed = true;
  for (Point p : pts) sub.anchors.push_back(Anchor::corner(p));
  return PathData{{std::move(sub)}};
}

PathData joined(std::initializer_list<PathData> parts) {
  PathData out;
  for (const PathData& p : parts)
    out.subpaths.insert(out.subpaths.end(), p.subpaths.begin(), p.subpaths.end());
  return out;
}

PathData reversed(PathData p) {
  for (SubPath& s : p.subpaths) {
    std::reverse(s.anchors.begin(), s.anchors.end());
    for (Anchor& a : s.anchors) std::swap(a.in, a.out);
  }
  return p;
}

// Shapes that meet at single points without crossing, and identical operands:
// the area, the number of subpaths (0: nothing left) and, where the operands
// are curves, the most anchors a subpath may have (the curves kept, not
// flattened into a polygon).
TEST(Pathfinder, TouchingAndIdenticalShapes) {
  const double disc = std::numbers::pi * 50 * 50;
  const PathData sq = rect_path({0, 0, 100, 100});
  const PathData corner_sq = rect_path({100, 100, 200, 200});
  const PathData left = circle(0, 0, 50), right = circle(100, 0, 50);
  const PathData inscribed = circle(50, 50, 50);
  const PathData inner_diamond = polygon({{75, 25}, {100, 50}, {75, 75}, {50, 50}});
  struct Case {
    const char* name;
    PathfinderOp op;
    std::vector<PathData> operands;
    double area;
    std::size_t subpaths;
    std::size_t max_anchors = 0;
  };
  using enum PathfinderOp;
  const Case cases[] = {
      {"squares at a corner", Add, {sq, corner_sq}, 2e4, 2},
      {"squares at a corner", Subtract, {sq, corner_sq}, 1e4, 1},
      {"squares at a corner", MinusBack, {sq, corner_sq}, 1e4, 1},
      {"squares at a corner", Intersect, {sq, corner_sq}, 0, 0},
      {"squares at a corner", Exclude, {sq, corner_sq}, 2e4, 2},
      {"three squares in a diagonal chain",
       Exclude,
       {sq, corner_sq, rect_path({200, 200, 300, 300})},
       3e4,
       3},
      {"tangent circles", Add, {left, right}, 2 * disc, 2, 4},
      {"tangent circles", Subtract, {left, right}, disc, 1, 4},
      {"tangent circles", Intersect, {left, right}, 0, 0},
      {"tangent circles", Exclude, {left, right}, 2 * disc, 2, 4},
      {"circle inscribed in a square", Add, {sq, inscribed}, 1e4, 1},
      {"circle inscribed in a square", Subtract, {sq, inscribed}, 1e4 - disc, 2, 4},
      {"circle inscribed in a square", Intersect, {sq, inscribed}, disc, 1, 4},
      {"diamond touching its square from inside", Subtract, {sq, inner_diamond}, 1e4 - 1250, 2},
      {"diamond touching its square from inside", Add, {sq, inner_diamond}, 1e4, 1},
      // One outline crosses, another only touches the other operand at a corner.
      // clang-format off
      {"crossing and touching outlines", Add,
       {joined({sq, rect_path({300, 0, 400, 100})}), joined({corner_sq, rect_path({350, 50, 450, 150})})},
       4e4 - 2500, 3},
      {"crossing and touching outlines", Intersect,
       {joined({sq, rect_path({300, 0, 400, 100})}), joined({corner_sq, rect_path({350, 50, 450, 150})})}, 2500,
       1},
      {"crossing and touching outlines", Subtract,
       {joined({sq, rect_path({300, 0, 400, 100})}), joined({corner_sq, rect_path({350, 50, 450, 150})})},
       2e4 - 2500, 2},
      {"identical circles", Add, {left, left}, disc, 1, 4},
      {"identical circles", Intersect, {left, left}, disc, 1, 4},
      {"identical circles", Subtract, {left, left}, 0, 0},
      {"identical circles", Exclude, {left, left}, 0, 0},
      {"identical circles", MinusBack, {left, left}, 0, 0},
      {"circle and itself drawn backwards", Add, {left, reversed(left)}, disc, 1, 4},
      {"circle and itself drawn backwards", Subtract, {left, reversed(left)}, 0, 0},
      {"identical rings", Intersect, {joined({left, circle(0, 0, 20)}), joined({left, circle(0, 0, 20)})},
       disc - std::numbers::pi * 400, 2, 4},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::string(json::wire_name(c.op)));
    std::optional<PathData> got = pathfinder(c.op, c.operands);
    if (c.subpaths == 0) {
      EXPECT_FALSE(got);
      continue;
    }
    if (!got) {
      ADD_FAILURE() << "nothing left";
      continue;
    }
    EXPECT_EQ(got->subpaths.size(), c.subpaths);
    EXPECT_NEAR(region_area(*got), c.area, 1e-3 * c.area);
    expect_well_formed(*got);
    if (c.max_anchors) {
      for (const SubPath& s : got->subpaths) EXPECT_LE(s.anchors.size(), c.max_anchors);
    }
  }
}

// Crossings the curve graph used to mishandle: a corner lying on the other
// shape's side at the very start of its outline, and a long fold of unions
// (a polygon fallback in one step lost later crossings and shapes).
TEST(Pathfinder, AwkwardCrossings) {
  const PathData hexagon = polygon_path_regular({20, 20}, 30, 6, 90);  // first corner (50, 20)
  const PathData square = rect_path({20, 20, 60, 60});
  const double hex_area = 1.5 * std::sqrt(3.0) * 900, common = (30.0 + 15.0) / 2 * 15 * std::sqrt(3.0);
  std::vector<PathData> sunflower;  // 30 circles, each overlapping its neighbours
  for (int i = 0; i < 30; ++i) {
    double a = i * 2.39996322972865332, r = 9 * std::sqrt(static_cast<double>(i));
    sunflower.push_back(circle(r * std::cos(a), r * std::sin(a), 10));
  }
  struct Case {
    const char* name;
    PathfinderOp op;
    std::vector<PathData> operands;
    double area;
    std::size_t max_anchors;
  };
  const Case cases[] = {
      {"hexagon corner on a side", PathfinderOp::Add, {hexagon, square}, hex_area + 1600 - common, 20},
      {"hexagon corner on a side", PathfinderOp::Intersect, {hexagon, square}, common, 20},
      {"hexagon corner on a side", PathfinderOp::Subtract, {hexagon, square}, hex_area - common, 20},
      // The reference area was measured on polygons of 16,384 sides per circle.
      {"union of 30 circles", PathfinderOp::Add, sunflower, 7736.17, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::string(json::wire_name(c.op)));
    std::optional<PathData> got = pathfinder(c.op, c.operands);
    if (!got) {
      ADD_FAILURE() << "nothing left";
      continue;
    }
    EXPECT_NEAR(region_area(*got), c.area, 1e-3 * c.area);
    std::size_t anchors = 0;
    for (const SubPath& sub : got->subpaths) anchors += sub.anchors.size();
    EXPECT_LE(anchors, c.max_anchors);  // curves kept, not flattened
  }
}

TEST(Pathfinder, KeepsCurves) {
  std::vector<PathData> two{circle(0, 0, 100), circle(100, 0, 100)};
  auto u = pathfinder(PathfinderOp::Add, two);
  ASSERT_TRUE(u);
  ASSERT_EQ(u->subpaths.size(), 1u);
  EXPECT_LE(u->subpaths[0].anchors.size(), 10u);  // curves, not a polygon
  int smooth = 0;
  for (const Anchor& a : u->subpaths[0].anchors) smooth += a.smooth;
  EXPECT_GE(smooth, 4);
}

TEST(Pathfinder, ManyOperandsAndEdgeCases) {
  EXPECT_FALSE(pathfinder(PathfinderOp::Add, {}));
  // One operand: itself, closed.
  std::vector<PathData> one{line_path({0, 0}, {10, 10})};
  one[0].subpaths[0].anchors.push_back(Anchor::corner({0, 10}));
  auto self = pathfinder(PathfinderOp::Subtract, one);
  ASSERT_TRUE(self);
  EXPECT_TRUE(self->subpaths[0].closed);
  EXPECT_NEAR(region_area(*self), 50, 1e-9);

  // Three squares in a row, each overlapping the next by half.
  std::vector<PathData> three{rect_path({0, 0, 10, 10}), rect_path({5, 0, 15, 10}),
                              rect_path({10, 0, 20, 10})};
  EXPECT_NEAR(region_area(*pathfinder(PathfinderOp::Add, three)), 200, 0.2);
  EXPECT_NEAR(region_area(*pathfinder(PathfinderOp::Subtract, three)), 50, 0.05);
  EXPECT_NEAR(region_area(*pathfinder(PathfinderOp::MinusBack, three)), 50, 0.05);
  EXPECT_FALSE(pathfinder(PathfinderOp::Intersect, three));  // the first and last never meet
  // Exclude: covered an odd number of times.
  EXPECT_NEAR(region_area(*pathfinder(PathfinderOp::Exclude, three)), 100, 0.1);

  // Nonsense input stays inside: NaN coordinates and empty subpaths.
  std::vector<PathData> bad{
      PathData{{SubPath{{Anchor::corner({NAN, 0}), Anchor::corner({1, 1}), Anchor::corner({0, 1})}, true},
                SubPath{}}},
      rect_path({0, 0, 1, 1})};
  for (PathfinderOp op : {PathfinderOp::Add, PathfinderOp::Subtract, PathfinderOp::Intersect,
                          PathfinderOp::Exclude, PathfinderOp::MinusBack})
    EXPECT_NO_THROW((void)pathfinder(op, bad));
}

}  // namespace
}  // namespace pm
