#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "path_tool_fixtures.h"
#include "tools/lib/tool_kinds.h"

namespace pm {
namespace {

using test::drive;
using test::event;
using K = PointerKind;

std::string ids_text(const std::vector<Id>& ids) {
  std::string out = "[";
  for (std::size_t i = 0; i < ids.size(); ++i) out += (i ? "," : "") + std::to_string(ids[i]);
  return out + "]";
}

// A group holding one rectangle at (300, 300)-(350, 350); answers the group's id.
Id add_group(Document& doc) {
  const Id layer = doc.layers.front().id;
  Item member = new_item(issue_id(doc), layer, Shape::Rectangle, rect_path({300, 300, 350, 350}));
  Item group = new_item(issue_id(doc), layer, Shape::Group, PathData{});
  group.content = Group{{share(std::move(member))}};
  const Id id = group.id;
  EXPECT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(group)).has_value());
  return id;
}

TEST(GradientTools, DragSetsTheGradientOfTheTargetsInOneGesture) {
  struct Case {
    const char* what;
    const char* tool;
    bool select_both;
    Point press;
    std::vector<Point> drags;
    std::string want;  // with {ids} for the targets' ids
  };
  const std::string step_110 =
      R"({"args":{"from":[100.0,100.0],"ids":{ids},"to":[110.0,100.0]},"step":"object.gradient"})";
  const std::vector<Case> cases{
      {"click on an item",
       "gradientSwatch",
       false,
       {100, 100},
       {},
       R"([{"begin":"Gradient"},{"cancel":true}])"},
      {"nothing selected or hit", "gradientSwatch", false, {20, 500}, {{120, 500}}, "[]"},
      {"drag",
       "gradientSwatch",
       true,
       {100, 100},
       {{101, 100}, {110, 100}},
       R"([{"begin":"Gradient"},)" + step_110 + R"(,{"end":true}])"},
      {"back within two pixels",
       "gradientSwatch",
       true,
       {100, 100},
       {{110, 100}, {101.5, 100}},
       R"([{"begin":"Gradient"},)" + step_110 + R"(,{"cancel":true}])"},
      {"feather",
       "gradientFeather",
       false,
       {100, 100},
       {{100, 130}},
       R"([{"begin":"Gradient Feather"},{"args":{"from":[100.0,100.0],"ids":{ids},"to":[100.0,130.0]},)"
       R"("step":"object.gradientFeather"},{"end":true}])"},
  };
  for (const Case& c : cases) {
    test::ToolWorld w(test::tool_document(1));
    const Id a = test::add_rect(w.doc, {50, 50, 200, 200});
    const Id b = test::add_rect(w.doc, {250, 50, 300, 100});
    std::vector<Id> targets{a};
    if (c.select_both) w.selection.items = targets = {b, a};
    auto tool = make_gradient_tool(c.tool);
    const ToolContext ctx = w.ctx();
    ToolCommands all = tool->pointer(ctx, event(K::Press, w.canvas(c.press)));
    for (const Point d : c.drags) {
      const ToolCommands some = tool->pointer(ctx, event(K::Drag, w.canvas(d)));
      all.insert(all.end(), some.begin(), some.end());
    }
    const Point end = c.drags.empty() ? c.press : c.drags.back();
    const ToolCommands last = tool->pointer(ctx, event(K::Release, w.canvas(end)));
    all.insert(all.end(), last.begin(), last.end());
    std::string want = c.want;
    for (std::size_t at; (at = want.find("{ids}")) != std::string::npos;)
      want.replace(at, 5, ids_text(targets));
    EXPECT_EQ(test::commands_text(all), want) << c.what;
    EXPECT_FALSE(tool->is_active()) << c.what;
  }
}

TEST(GradientTools, AClickInsideAGroupTargetsTheGroup) {
  test::ToolWorld w(test::tool_document(1));
  const Id group = add_group(w.doc);
  auto tool = make_gradient_tool("gradientSwatch");
  const std::string out =
      drive(*tool, w.ctx(), {event(K::Press, w.canvas({320, 320})), event(K::Drag, w.canvas({340, 320}))});
  EXPECT_NE(out.find(R"("ids":[)" + std::to_string(group) + "]"), std::string::npos) << out;
}

TEST(GradientTools, ShiftKeepsTheLengthOnAMultipleOf45Degrees) {
  test::ToolWorld w(test::tool_document(1));
  w.selection.items = {test::add_rect(w.doc, {50, 50, 200, 200})};
  auto tool = make_gradient_tool("gradientSwatch");
  const ToolContext ctx = w.ctx();
  tool->pointer(ctx, event(K::Press, w.canvas({100, 100})));
  Mods shift;
  shift.shift = true;
  const json::Value steps =
      tool_commands_to_json(tool->pointer(ctx, event(K::Drag, w.canvas({110, 109}), shift)));
  ASSERT_EQ(steps.as_array().size(), 1u);
  const json::Array& to = steps.as_array()[0].find("args")->find("to")->as_array();
  const double r = std::sqrt(181.0) * std::sqrt(0.5);
  EXPECT_NEAR(to.at(0).as_f64(), 100 + r, 1e-9);
  EXPECT_NEAR(to.at(1).as_f64(), 100 + r, 1e-9);

  const OverlayShapes line = tool->overlay(ctx);
  ASSERT_EQ(line.size(), 1u);
  EXPECT_EQ(std::get<overlay::Line>(line[0]).a, w.canvas({100, 100}));
  EXPECT_EQ(test::commands_text(tool->pointer_lost(ctx)), R"([{"cancel":true}])");
  EXPECT_FALSE(tool->is_active());
  EXPECT_TRUE(tool->overlay(ctx).empty());
}

}  // namespace
}  // namespace pm
