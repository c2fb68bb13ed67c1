#include "tools/select/handles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "tool_fixtures.h"

namespace pm {
namespace {

using H = SelectionHandle;
// A world with one selected rectangle; points are given in spread 0.
struct HandleWorld {
  test::ToolWorld w{test::tool_document()};
  explicit HandleWorld(Rect r) {
    w.selection.items = {test::add_rect(w.doc, r)};
    w.relayout();
  }
  Point at(Point p) const { return w.canvas(p); }
};

TEST(SelectionHandles, HandleUnderThePoint) {
  const struct {
    const char* name;
    Rect box;
    double zoom;
    Point at;
    std::optional<H> want;
  } cases[] = {
      {"corner, 5 px off in x and y", {100, 100, 200, 150}, 1, {95, 95}, H::TopLeft},
      {"5.01 px off", {100, 100, 200, 150}, 1, {94.99, 100}, std::nullopt},
      {"zoom 2: 2.5 points", {100, 100, 200, 150}, 2, {202.5, 127.5}, H::MiddleRight},
      {"zoom 2: 2.6 points", {100, 100, 200, 150}, 2, {202.6, 125}, std::nullopt},
      {"bottom middle", {100, 100, 200, 150}, 1, {150, 154}, H::BottomMiddle},
      {"inside, off the handles", {100, 100, 200, 150}, 1, {130, 120}, std::nullopt},
      // On a box smaller than the squares the lowest number wins.
      {"6 x 6 box centre", {100, 100, 106, 106}, 1, {103, 103}, H::TopLeft},
  };
  for (const auto& c : cases) {
    HandleWorld h(c.box);
    h.w.zoom = c.zoom;
    EXPECT_EQ(handle_at(h.w.ctx(), h.at(c.at)), c.want) << c.name;
  }
  HandleWorld none({100, 100, 200, 150});
  none.w.selection.items.clear();
  EXPECT_EQ(handle_at(none.w.ctx(), none.at({100, 100})), std::nullopt);
}

TEST(SelectionHandles, RotationZone) {
  // Straight left of the top-left corner, in pixels.
  const struct {
    double pixels;
    bool inside;
  } cases[] = {{5, false}, {5.01, true}, {12, true}, {18, true}, {18.01, false}};
  for (const auto& c : cases) {
    HandleWorld h({100, 100, 200, 150});
    const std::optional<Point> centre = rotation_zone_at(h.w.ctx(), h.at({100 - c.pixels, 100}));
    EXPECT_EQ(centre.has_value(), c.inside) << c.pixels;
    if (centre) {
      EXPECT_EQ(*centre, h.at({150, 125}));
    }
  }
  HandleWorld h({100, 100, 200, 150});
  EXPECT_EQ(rotation_zone_at(h.w.ctx(), h.at({108, 108})), std::nullopt) << "inside the bounds";
}

TEST(SelectionHandles, ResizeRect) {
  const Rect s{0, 0, 100, 50};
  const struct {
    const char* name;
    Rect start;
    H handle;
    Point to;
    bool proportional, centre;
    Rect want;
  } cases[] = {
      {"free corner", s, H::TopLeft, {-10, 5}, false, false, {-10, 5, 100, 50}},
      {"free edge", s, H::BottomMiddle, {999, 80}, false, false, {0, 0, 100, 80}},
      {"inverted stays inverted", s, H::MiddleRight, {-20, 0}, false, false, {0, 0, -20, 50}},
      {"proportional corner", s, H::BottomRight, {150, 60}, true, false, {0, 0, 150, 75}},
      {"proportional and centre", s, H::BottomRight, {150, 60}, true, true, {-50, -25, 150, 75}},
      {"proportional edge", s, H::MiddleRight, {200, 0}, true, false, {0, 0, 200, 100}},
      {"proportional top left", s, H::TopLeft, {-100, 40}, true, false, {-100, -50, 100, 50}},
      {"centre, edge", s, H::MiddleLeft, {-10, 0}, false, true, {-10, 0, 110, 50}},
      {"zero width: no proportion", {0, 0, 0, 50}, H::BottomRight, {30, 60}, true, false, {0, 0, 30, 60}},
  };
  for (const auto& c : cases)
    test::expect_rect(resize_rect(c.start, c.handle, c.to, c.proportional, c.centre), c.want, c.name);

  EXPECT_TRUE(resize_follows_width(H::BottomRight, {0, 0, 0, 50}, {0, 0, 30, 60}));
  EXPECT_TRUE(resize_follows_width(H::BottomRight, s, {0, 0, 150, 60}));
  EXPECT_FALSE(resize_follows_width(H::BottomRight, s, {0, 0, 110, 60}));
  EXPECT_FALSE(resize_follows_width(H::TopMiddle, s, {0, 0, 999, 60}));
  EXPECT_TRUE(resize_follows_width(H::MiddleLeft, s, {0, 0, 1, 60}));
}

TEST(SelectionHandles, SnapEdgesAndTurnedHandles) {
  EXPECT_EQ(handle_snap_edges(H::TopLeft), (EdgeSnapFlags{.left = true, .top = true}));
  EXPECT_EQ(handle_snap_edges(H::MiddleRight), (EdgeSnapFlags{.right = true}));
  EXPECT_EQ(handle_snap_edges(H::BottomMiddle), (EdgeSnapFlags{.bottom = true}));
  EXPECT_EQ(turn_handle(H::TopLeft, 0), H::TopLeft);
  EXPECT_EQ(turn_handle(H::TopLeft, 1), H::BottomLeft);
  EXPECT_EQ(turn_handle(H::MiddleRight, 3), H::BottomMiddle);
  EXPECT_EQ(handle_cursor(H::TopRight), ToolCursor::ResizeNeSw);
}

TEST(SelectionHandles, ApplyResizeSnap) {
  const Rect s{0, 0, 100, 50};
  const SnapEdges left{true, false, false};
  const SnapEdges right{false, false, true};
  const SnapEdges both{true, false, true};
  const SnapEdges none{};
  const SnapEdges bottom{false, false, true};
  const auto offsets = [](double dx, double dy, std::optional<double> dw = {}) {
    SnapOutcome o;
    o.dx = dx;
    o.dy = dy;
    o.width_change = dw;
    return o;
  };
  const struct {
    const char* name;
    Rect box;
    H handle;
    bool proportional, centre, follows_width;
    SnapEdges x, y;
    SnapOutcome outcome;
    Rect want;
  } cases[] = {
      {"right edge",
       {0, 0, 150, 50},
       H::MiddleRight,
       false,
       false,
       true,
       right,
       none,
       offsets(3, 0),
       {0, 0, 153, 50}},
      {"left edge",
       {-10, 0, 100, 50},
       H::MiddleLeft,
       false,
       false,
       true,
       left,
       none,
       offsets(-2, 0),
       {-12, 0, 100, 50}},
      {"both edges",
       {0, 0, 100, 50},
       H::MiddleRight,
       false,
       false,
       true,
       both,
       none,
       offsets(2, 0),
       {-2, 0, 102, 50}},
      {"not a number",
       {0, 0, 150, 50},
       H::MiddleRight,
       false,
       false,
       true,
       right,
       none,
       offsets(test::kNaN, 0),
       {0, 0, 150, 50}},
      {"proportional follows width",
       {0, 0, 150, 75},
       H::BottomRight,
       true,
       false,
       true,
       right,
       none,
       offsets(10, 0),
       {0, 0, 160, 80}},
      {"centre doubles the offset",
       {-25, 0, 125, 50},
       H::MiddleRight,
       false,
       true,
       true,
       right,
       none,
       offsets(5, 0),
       {-30, 0, 130, 50}},
      {"centre takes the size change",
       {-25, 0, 125, 50},
       H::MiddleRight,
       false,
       true,
       true,
       right,
       none,
       offsets(5, 0, 4.0),
       {-27, 0, 127, 50}},
      {"centre, proportional by height",
       {-25, -25, 125, 75},
       H::BottomRight,
       true,
       true,
       false,
       none,
       bottom,
       offsets(0, 5),
       {-60, -30, 160, 80}},
  };
  for (const auto& c : cases)
    test::expect_rect(
        apply_resize_snap(c.box, s, c.handle, c.proportional, c.centre, c.follows_width, c.x, c.y, c.outcome),
        c.want, c.name);
}

TEST(SelectionHandles, StrokeAllowanceOfASingleItem) {
  test::ToolWorld w(test::tool_document());
  const Id a = test::add_rect(w.doc, {0, 0, 100, 50});
  const Id b = test::add_rect(w.doc, {0, 0, 10, 10});
  Item* item = item_by_id_mut(w.doc, a);
  item->stroke = Stroke{};
  item->stroke.weight = 4;
  w.selection.items = {a};
  EXPECT_EQ(stroke_allowance(w.doc, w.selection), (std::pair{4.0, 4.0}));
  w.selection.items = {a, b};
  EXPECT_EQ(stroke_allowance(w.doc, w.selection), (std::pair{0.0, 0.0}));
  w.selection.items = {b};
  EXPECT_EQ(stroke_allowance(w.doc, w.selection), (std::pair{0.0, 0.0}));
}

TEST(SelectionHandles, AngleHelpers) {
  const struct {
    double in;
    std::optional<double> want;
  } normal[] = {{540, 180},  {-190, 170}, {360, 0}, {180, 180},
                {-180, 180}, {-90, -90},  {725, 5}, {test::kNaN, std::nullopt}};
  for (const auto& c : normal) EXPECT_EQ(normalize_angle(c.in), c.want) << c.in;

  const struct {
    double a, b, c;
    std::optional<double> want;
  } reach[] = {
      {10, 45, 400, 395},  // 35 plus one whole turn
      {10, 45, 30, 35},
      {0, 30, 28.5, 30},
      {0, 0, -540, -720},  // -1.5 turns round away from zero
      {170, -170, 15, 20},
      {test::kNaN, 0, 0, std::nullopt},
      {0, 0, INFINITY, std::nullopt},
  };
  for (const auto& c : reach)
    EXPECT_EQ(rotation_to_reach(c.a, c.b, c.c), c.want) << c.a << " " << c.b << " " << c.c;
}

}  // namespace
}  // namespace pm
