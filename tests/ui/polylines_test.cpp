#include "ui/canvas/polylines.h"

#include <gtest/gtest.h>

#include <cmath>

#include "doc/item.h"

namespace pm {
namespace {

const Affine kIdentity{};

CanvasScreenMapping plain_mapping() {
  CanvasScreenMapping m;
  m.origin_x = 100;
  m.origin_y = 50;
  m.zoom = 2;
  m.corner_x = 10;
  m.corner_y = 20;
  m.centre_x = 400;
  m.centre_y = 300;
  return m;
}

std::vector<ScreenPolyline> collect(const BezPath& elements, const CanvasScreenMapping& m = plain_mapping()) {
  PolylineCollector c{m, kIdentity, {}, {}};
  for (const PathEl& e : elements) append_flattened_element(c, e);
  if (c.current.size() >= 2) c.finished.push_back(std::move(c.current));
  return std::move(c.finished);
}

std::vector<std::pair<float, float>> points(const ScreenPolyline& line) {
  std::vector<std::pair<float, float>> out;
  for (ImVec2 p : line) out.emplace_back(p.x, p.y);
  return out;
}

TEST(PolylinesTest, MapsItemPointsToTheScreen) {
  ImVec2 s = item_point_to_screen(plain_mapping(), kIdentity, {110, 60});
  EXPECT_EQ(s.x, 30.0f);
  EXPECT_EQ(s.y, 40.0f);
  // The item's transform applies before the view.
  ImVec2 moved = item_point_to_screen(plain_mapping(), Affine::translate(5, -5), {105, 65});
  EXPECT_EQ(moved.x, 30.0f);
  EXPECT_EQ(moved.y, 40.0f);
}

TEST(PolylinesTest, TurnsRotateAboutTheAreaCentre) {
  CanvasScreenMapping m = plain_mapping();
  // Canvas points that land on the centre, and 10 pixels right of it.
  Point centre{(400 - 10) / 2.0 + 100, (300 - 20) / 2.0 + 50};
  Point right{centre.x + 5, centre.y};
  struct Case {
    std::uint8_t turns;
    float dx, dy;
  };
  const Case cases[] = {{0, 10, 0}, {1, 0, 10}, {2, -10, 0}, {3, 0, -10}, {4, 10, 0}, {5, 0, 10}};
  for (const Case& c : cases) {
    m.turns = c.turns;
    ImVec2 at_centre = item_point_to_screen(m, kIdentity, centre);
    EXPECT_EQ(at_centre.x, 400.0f) << int(c.turns);
    EXPECT_EQ(at_centre.y, 300.0f) << int(c.turns);
    ImVec2 s = item_point_to_screen(m, kIdentity, right);
    EXPECT_FLOAT_EQ(s.x - 400.0f, c.dx) << int(c.turns);
    EXPECT_FLOAT_EQ(s.y - 300.0f, c.dy) << int(c.turns);
  }
}

TEST(PolylinesTest, SubpathsBecomePolylines) {
  const Point a{110, 60}, b{120, 60}, c{120, 70};
  auto at = [](Point p) { return std::pair<float, float>((p.x - 100) * 2 + 10, (p.y - 50) * 2 + 20); };
  EXPECT_TRUE(collect({}).empty());
  EXPECT_TRUE(collect({MoveTo{a}}).empty());  // a lone point
  EXPECT_TRUE(collect({MoveTo{a}, MoveTo{b}, LineTo{c}, ClosePath{}, ClosePath{}}).size() == 1);

  auto dot = collect({MoveTo{a}, ClosePath{}});
  ASSERT_EQ(dot.size(), 1u);
  EXPECT_EQ(points(dot[0]), (std::vector{at(a), at(a)}));

  auto triangle = collect({MoveTo{a}, LineTo{b}, LineTo{c}, ClosePath{}});
  ASSERT_EQ(triangle.size(), 1u);
  EXPECT_EQ(points(triangle[0]), (std::vector{at(a), at(b), at(c), at(a)}));

  auto two = collect({MoveTo{a}, LineTo{b}, MoveTo{c}, LineTo{a}, LineTo{b}});
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(points(two[0]), (std::vector{at(a), at(b)}));
  EXPECT_EQ(points(two[1]), (std::vector{at(c), at(a), at(b)}));

  // Curves reach this step flattened; a stray one changes nothing.
  EXPECT_EQ(collect({MoveTo{a}, QuadTo{b, c}, CurveTo{a, b, c}, LineTo{b}}).size(), 1u);
  EXPECT_EQ(points(collect({MoveTo{a}, QuadTo{b, c}, LineTo{b}})[0]), (std::vector{at(a), at(b)}));
}

Item item_with(PathData path, Affine xf = {}) {
  Item item;
  item.path = std::move(path);
  item.xf = xf;
  return item;
}

TEST(PolylinesTest, ItemOutlinesStayWithinAQuarterPixel) {
  // A circle of radius 50 made of four cubic quarters.
  const double k = 0.5522847498 * 50;
  SubPath circle;
  circle.closed = true;
  circle.anchors = {
      {{50, 0}, {50 - k, 0}, {50 + k, 0}, true},
      {{100, 50}, {100, 50 - k}, {100, 50 + k}, true},
      {{50, 100}, {50 + k, 100}, {50 - k, 100}, true},
      {{0, 50}, {0, 50 + k}, {0, 50 - k}, true},
  };
  CanvasScreenMapping m;
  m.zoom = 4;
  // The item is scaled up twice more: a quarter pixel is 1/32 of an item point.
  Item item = item_with(PathData{{circle}}, Affine::scale(2, 2));
  auto lines = item_screen_polylines(item, m, kIdentity);
  ASSERT_EQ(lines.size(), 1u);
  const ScreenPolyline& line = lines[0];
  ASSERT_GT(line.size(), 8u);
  EXPECT_EQ(line.front().x, line.back().x);
  EXPECT_EQ(line.front().y, line.back().y);
  // Centre (50, 50) in the item is (400, 400) on the screen, radius 400.
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    ImVec2 p = line[i], q = line[i + 1];
    ImVec2 mid{(p.x + q.x) / 2, (p.y + q.y) / 2};
    EXPECT_NEAR(std::hypot(p.x - 400, p.y - 400), 400, 0.5) << i;
    // The circle's own bulge from the straight model is under 0.2 pixels;
    // the rest is the flattening's.
    EXPECT_NEAR(std::hypot(mid.x - 400, mid.y - 400), 400, 0.25 + 0.2) << i;
  }
}

TEST(PolylinesTest, ItemsWithoutAPathOrWithBadNumbersDoNotFail) {
  CanvasScreenMapping m;
  EXPECT_TRUE(item_screen_polylines(Item{}, m, kIdentity).empty());
  SubPath open;
  open.anchors = {Anchor::corner({0, 0}), Anchor::corner({NAN, 10}), Anchor::corner({10, 10})};
  auto lines = item_screen_polylines(item_with(PathData{{open}}), m, kIdentity);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 3u);
  m.zoom = 0;  // taken as 0.01 for the tolerance
  EXPECT_EQ(item_screen_polylines(item_with(PathData{{open}}), m, kIdentity).size(), 1u);
}

}  // namespace
}  // namespace pm
