#include "tools/transform/transform_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "command_text.h"
#include "geom/shapes.h"
#include "path_tool_fixtures.h"
#include "tools/lib/tool_kinds.h"

namespace pm {
namespace {

using test::canon;
using test::event;
using test::text;
using K = PointerKind;

// Rectangle `a` at (100, 100, 300, 200), centre (200, 150), selected, and
// `b` at (0, 300, 50, 350), on spread 0 of a two-page document; snapping off.
struct TransformWorld {
  test::ToolWorld w{test::tool_document(2)};
  Id a = 0;
  Id b = 0;
  std::unique_ptr<Tool> tool;
  bool snapping = false;

  explicit TransformWorld(std::string_view id) {
    a = test::add_rect(w.doc, {100, 100, 300, 200});
    b = test::add_rect(w.doc, {0, 300, 50, 350});
    w.doc.settings.baselineGrid.increment = 0;  // nothing to snap to on y
    w.relayout();
    w.selection.items = {a};
    tool = id == "eyedropper" ? make_eyedropper_tool() : make_transform_tool(id);
  }
  ToolContext ctx() { return snapping ? w.ctx() : test::quiet_ctx(w); }
  // A point given relative to the centre of `a`.
  std::string send(K kind, Point from_centre, Mods mods = {}) {
    const Point p = w.canvas({200 + from_centre.x, 150 + from_centre.y});
    return text(tool->pointer(ctx(), event(kind, p, mods)));
  }
  // Press, drag, release: the answers of the press and the drag.
  std::string drag(Point press, Point to, Mods mods = {}) {
    std::string out = send(K::Press, press);
    out += send(K::Drag, to, mods);
    send(K::Release, to);
    return out;
  }
};

Point polar(double degrees, double r = 100) {
  const double t = degrees * std::numbers::pi / 180;
  return {r * std::cos(t), r * std::sin(t)};
}

TEST(TransformTools, NothingSelectedDoesNothing) {
  for (const char* id : {"rotate", "scale", "shear"}) {
    TransformWorld t(id);
    t.w.selection.items.clear();
    EXPECT_EQ(t.send(K::Press, {100, 0}), "[]") << id;
    EXPECT_FALSE(t.tool->is_active()) << id;
    EXPECT_EQ(t.send(K::Drag, {150, 0}), "[]") << id;
    EXPECT_EQ(t.send(K::Release, {150, 0}), "[]") << id;
  }
}

TEST(TransformTools, GestureAndCursor) {
  const struct {
    const char* id;
    const char* label;
    ToolCursor cursor;
  } cases[] = {{"rotate", "Rotate", ToolCursor::Rotate},
               {"scale", "Scale", ToolCursor::Crosshair},
               {"shear", "Shear", ToolCursor::Crosshair}};
  for (const auto& c : cases) {
    TransformWorld t(c.id);
    EXPECT_EQ(t.tool->id(), c.id);
    EXPECT_EQ(t.tool->cursor(t.ctx(), 0, 0, {}), c.cursor);
    EXPECT_EQ(t.send(K::Press, {100, 50}), canon(std::string(R"([{"begin":")") + c.label + R"("}])")) << c.id;
    EXPECT_TRUE(t.tool->is_active());
    EXPECT_EQ(t.send(K::Release, {100, 50}), canon(R"([{"end":true}])")) << c.id;
    EXPECT_FALSE(t.tool->is_active());
    EXPECT_EQ(t.send(K::Release, {100, 50}), "[]") << c.id;

    // A lost release cancels; a press during a drag abandons it first.
    t.send(K::Press, {100, 50});
    EXPECT_EQ(text(t.tool->pointer_lost(t.ctx())), canon(R"([{"cancel":true}])")) << c.id;
    t.send(K::Press, {100, 50});
    EXPECT_EQ(t.send(K::Press, {100, 50}),
              canon(std::string(R"([{"cancel":true},{"begin":")") + c.label + R"("}])"))
        << c.id;
  }
}

TEST(TransformTools, WorkedDrags) {
  const struct {
    const char* name;
    const char* id;
    double zoom;
    Point press, to;
    Mods mods;
    const char* step;
  } cases[] = {
      {"quarter turn clockwise", "rotate", 1, polar(0), polar(90), {}, R"({"angle":-90})"},
      {"shift: 50 degrees is 45", "rotate", 1, polar(0), polar(50), {.shift = true}, R"({"angle":-45})"},
      {"scale x", "scale", 1, {100, 50}, {150, 50}, {}, R"({"sx":1.5,"sy":1})"},
      {"through the centre flips", "scale", 1, {100, 50}, {-50, 50}, {}, R"({"sx":-0.5,"sy":1})"},
      {"shift takes the larger",
       "scale",
       1,
       {100, 50},
       {150, -40},
       {.shift = true},
       R"({"sx":1.5,"sy":1.5})"},
      // A press on the centre line counts as 4 screen pixels from it.
      {"on the centre line", "scale", 1, {100, 0}, {100, 2}, {}, R"({"sx":1,"sy":0.5})"},
      {"on the centre line, zoom 4", "scale", 4, {100, 0}, {100, 2}, {}, R"({"sx":1,"sy":2})"},
      {"on the centre", "scale", 1, {0, 0}, {-6, 3}, {}, R"({"sx":-1.5,"sy":0.75})"},
      {"shear", "shear", 1, {0, 10}, {20, 10}, {}, R"({"angle":45})"},
      {"shear ignores vertical travel", "shear", 1, {0, 40}, {40, 90}, {}, R"({"angle":45})"},
  };
  for (const auto& c : cases) {
    TransformWorld t(c.id);
    t.w.zoom = c.zoom;
    const std::string label = c.id == std::string("rotate")  ? "Rotate"
                              : c.id == std::string("scale") ? "Scale"
                                                             : "Shear";
    const std::string command = "transform." + std::string(c.id);
    EXPECT_EQ(t.drag(c.press, c.to, c.mods),
              canon(R"([{"begin":")" + label + R"("}])") +
                  canon(R"([{"step":")" + command + R"(","args":)" + std::string(c.step) + "}]"))
        << c.name;
  }
}

TEST(TransformTools, RotationSnapsTheItemsAngle) {
  // With `b` turned 30 degrees, turning the unturned `a` 28.5 degrees
  // counter-clockwise lands on 30.
  TransformWorld t("rotate");
  t.snapping = true;
  const double r = 30 * std::numbers::pi / 180;
  item_by_id_mut(t.w.doc, t.b)->xf = Affine{std::cos(r), -std::sin(r), std::sin(r), std::cos(r), 0, 0};
  t.send(K::Press, polar(0));
  EXPECT_EQ(t.send(K::Drag, polar(-28.5)), canon(R"([{"step":"transform.rotate","args":{"angle":30}}])"));
  EXPECT_FALSE(t.tool->overlay(t.ctx()).empty());
  EXPECT_EQ(t.send(K::Drag, polar(-20)), canon(R"([{"step":"transform.rotate","args":{"angle":20}}])"));
  EXPECT_EQ(t.send(K::Drag, polar(-28.5), {.shift = true}),
            canon(R"([{"step":"transform.rotate","args":{"angle":45}}])"));
}

TEST(TransformTools, ScaleSnapsOnlyWithinOneSpreadsTopLevel) {
  // Right edge at 398, two points short of the page's right edge.
  const Point press{100, 50};
  const Point to{198, 50};
  {
    TransformWorld t("scale");
    t.snapping = true;
    EXPECT_EQ(t.drag(press, to), canon(R"([{"begin":"Scale"}])") +
                                     canon(R"([{"step":"transform.scale","args":{"sx":2,"sy":1}}])"));
  }
  {
    TransformWorld t("scale");
    t.snapping = true;
    t.w.selection.items = {t.a, test::add_rect(t.w.doc, {100, 100, 300, 200}, 1)};
    EXPECT_EQ(t.drag(press, to), canon(R"([{"begin":"Scale"}])") +
                                     canon(R"([{"step":"transform.scale","args":{"sx":1.98,"sy":1}}])"));
  }
  {
    TransformWorld t("scale");
    t.snapping = true;
    Item group = new_item(issue_id(t.w.doc), t.w.doc.layers.front().id, Shape::Rectangle, {});
    Group members;
    const Id member = issue_id(t.w.doc);
    members.items.push_back(share(
        new_item(member, t.w.doc.layers.front().id, Shape::Rectangle, rect_path({100, 100, 300, 200}))));
    group.content = std::move(members);
    ASSERT_TRUE(insert_item(t.w.doc, SpreadList::Doc, 0, std::move(group)).has_value());
    t.w.selection.items = {member};
    EXPECT_EQ(t.drag(press, to), canon(R"([{"begin":"Scale"}])") +
                                     canon(R"([{"step":"transform.scale","args":{"sx":1.98,"sy":1}}])"));
  }
}

TEST(TransformTools, SelectionBoundsInOneSpread) {
  TransformWorld t("scale");
  const Id other = test::add_rect(t.w.doc, {0, 0, 10, 10}, 1);
  using Found = std::optional<std::pair<SpreadRef, Rect>>;
  const struct {
    std::vector<Id> ids;
    Found want;
  } cases[] = {
      {{t.a}, Found{{SpreadRef{SpreadList::Doc, 0}, Rect{100, 100, 300, 200}}}},
      {{t.a, t.b}, Found{{SpreadRef{SpreadList::Doc, 0}, Rect{0, 100, 300, 350}}}},
      {{t.a, other}, std::nullopt},
      {{t.a, 999999}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(selection_bounds_in_spread(t.w.doc, c.ids), c.want) << c.ids.size();
}

TEST(Eyedropper, PicksThenCopiesLooks) {
  TransformWorld t("eyedropper");
  EXPECT_EQ(t.tool->cursor(t.ctx(), 0, 0, {}), ToolCursor::Eyedropper);
  // Relative to (200, 150): `a` is under (0, 0), `b` under (-175, 175).
  EXPECT_EQ(t.send(K::Press, {-190, -140}), "[]") << "empty canvas";
  t.w.selection.items.clear();
  EXPECT_EQ(t.send(K::Press, {0, 0}),
            canon(R"([{"run":"selection.set","args":{"ids":[)" + std::to_string(t.a) + "]}}]"));
  t.w.selection.items = {t.b};
  EXPECT_EQ(t.send(K::Press, {0, 0}),
            canon(R"([{"run":"object.matchAttributes","args":{"from":)" + std::to_string(t.a) + "}}]"));
  EXPECT_EQ(t.send(K::Release, {0, 0}), "[]");
  EXPECT_FALSE(t.tool->is_active());
}

}  // namespace
}  // namespace pm
