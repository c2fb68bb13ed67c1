#include "tools/lib/tool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tool_fixtures.h"

namespace pm {
namespace {

using test::obj;

json::Value parse(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v.has_value() ? std::move(v).value() : json::Value();
}

// The tool box as "tool.list" shows it: 21 groups, three of them separators.
constexpr std::string_view kToolListGolden = R"([
 [{"id":"selection","label":"Selection Tool","shortcut":"V","icon":"tool-selection"}],
 [{"id":"directSelection","label":"Direct Selection Tool","shortcut":"A","icon":"tool-direct"}],
 [{"id":"page","label":"Page Tool","shortcut":"Shift+P","icon":"tool-page"}],
 [{"id":"gap","label":"Gap Tool","shortcut":"U","icon":"tool-gap"}],
 [{"id":"contentCollector","label":"Content Collector Tool","shortcut":"B","icon":"tool-collector"},
  {"id":"contentPlacer","label":"Content Placer Tool","shortcut":"B","icon":"tool-placer"}],
 [],
 [{"id":"type","label":"Type Tool","shortcut":"T","icon":"tool-type"},
  {"id":"typeOnPath","label":"Type on a Path Tool","shortcut":"Shift+T","icon":"tool-type-path"},
  {"id":"verticalType","label":"Vertical Type Tool","shortcut":null,"icon":"tool-type-vertical"},
  {"id":"verticalTypeOnPath","label":"Vertical Type on a Path Tool","shortcut":null,"icon":"tool-type-path"}],
 [{"id":"line","label":"Line Tool","shortcut":"\\","icon":"tool-line"}],
 [{"id":"pen","label":"Pen Tool","shortcut":"P","icon":"tool-pen"},
  {"id":"addAnchor","label":"Add Anchor Point Tool","shortcut":"=","icon":"tool-pen-add"},
  {"id":"deleteAnchor","label":"Delete Anchor Point Tool","shortcut":"-","icon":"tool-pen-delete"},
  {"id":"convertDirection","label":"Convert Direction Point Tool","shortcut":"Shift+C","icon":"tool-anchor"}],
 [{"id":"pencil","label":"Pencil Tool","shortcut":"N","icon":"tool-pencil"},
  {"id":"smooth","label":"Smooth Tool","shortcut":null,"icon":"tool-smooth"},
  {"id":"erase","label":"Erase Tool","shortcut":null,"icon":"tool-erase"}],
 [{"id":"rectangleFrame","label":"Rectangle Frame Tool","shortcut":"F","icon":"tool-rect-frame"},
  {"id":"ellipseFrame","label":"Ellipse Frame Tool","shortcut":null,"icon":"tool-ellipse-frame"},
  {"id":"polygonFrame","label":"Polygon Frame Tool","shortcut":null,"icon":"tool-polygon-frame"}],
 [{"id":"rectangle","label":"Rectangle Tool","shortcut":"M","icon":"tool-rect"},
  {"id":"ellipse","label":"Ellipse Tool","shortcut":"L","icon":"tool-ellipse"},
  {"id":"polygon","label":"Polygon Tool","shortcut":null,"icon":"tool-polygon"}],
 [],
 [{"id":"scissors","label":"Scissors Tool","shortcut":"C","icon":"tool-scissors"}],
 [{"id":"freeTransform","label":"Free Transform Tool","shortcut":"E","icon":"tool-free-transform"},
  {"id":"rotate","label":"Rotate Tool","shortcut":"R","icon":"tool-rotate"},
  {"id":"scale","label":"Scale Tool","shortcut":"S","icon":"tool-scale"},
  {"id":"shear","label":"Shear Tool","shortcut":"O","icon":"tool-shear"}],
 [{"id":"gradientSwatch","label":"Gradient Swatch Tool","shortcut":"G","icon":"tool-gradient"},
  {"id":"gradientFeather","label":"Gradient Feather Tool","shortcut":"Shift+G","icon":"tool-gradient-feather"}],
 [],
 [{"id":"note","label":"Note Tool","shortcut":null,"icon":"tool-note"}],
 [{"id":"colorTheme","label":"Color Theme Tool","shortcut":"Shift+I","icon":"tool-color-theme"},
  {"id":"eyedropper","label":"Eyedropper Tool","shortcut":"I","icon":"tool-eyedropper"},
  {"id":"measure","label":"Measure Tool","shortcut":"K","icon":"tool-measure"}],
 [{"id":"hand","label":"Hand Tool","shortcut":"H","icon":"tool-hand"}],
 [{"id":"zoom","label":"Zoom Tool","shortcut":"Z","icon":"tool-zoom"}]
])";

TEST(ToolTable, ListEqualsGolden) {
  EXPECT_EQ(tool_list_json(), parse(kToolListGolden));
  std::size_t entries = 0;
  for (const auto& group : toolbox_tools()) entries += group.size();
  EXPECT_EQ(toolbox_tools().size(), 21u);
  EXPECT_EQ(entries, 37u);
}

TEST(ToolTable, Lookups) {
  const struct {
    std::string_view key;
    std::optional<std::string_view> tool;
  } shortcuts[] = {
      {"B", "contentCollector"}, {"b", std::nullopt}, {"Shift+P", "page"},       {"P", "pen"}, {"\\", "line"},
      {"shift+p", std::nullopt}, {"", std::nullopt},  {"Shift+I", "colorTheme"},
  };
  for (const auto& c : shortcuts) EXPECT_EQ(default_tool_shortcuts(c.key), c.tool) << c.key;

  ASSERT_TRUE(find_tool_info("measure").has_value());
  EXPECT_EQ(find_tool_info("measure")->label, "Measure Tool");
  EXPECT_EQ(find_tool_info("verticalType")->shortcut, std::nullopt);
  EXPECT_FALSE(find_tool_info("Measure").has_value());
  EXPECT_FALSE(find_tool_info("placeGun").has_value());
}

TEST(ToolFactory, EveryIdAnswersItsOwnIdAndUnknownOnesAreSelection) {
  for (const auto& group : toolbox_tools())
    for (const ToolInfo& info : group) {
      const std::unique_ptr<Tool> tool = create_tool(info.id);
      ASSERT_NE(tool, nullptr);
      EXPECT_EQ(tool->id(), info.id);
    }
  const struct {
    std::string_view asked, answered;
  } cases[] = {
      {"placeGun", "placeGun"}, {"Rectangle", "selection"}, {"", "selection"}, {"nope", "selection"}};
  for (const auto& c : cases) EXPECT_EQ(create_tool(c.asked)->id(), c.answered) << c.asked;
}

TEST(ToolFactory, ToolsWithoutBehaviourDoNothing) {
  test::ToolWorld world(test::tool_document());
  const ToolContext ctx = world.ctx();
  for (std::string_view id : {"measure", "note", "Rectangle"}) {
    const std::unique_ptr<Tool> tool = create_tool(id);
    EXPECT_TRUE(tool->pointer(ctx, test::event(PointerKind::Press, {10, 10})).empty()) << id;
    EXPECT_TRUE(tool->key(ctx, ToolKey::Enter, {}).empty()) << id;
    EXPECT_TRUE(tool->overlay(ctx).empty()) << id;
    EXPECT_EQ(tool->cursor(ctx, 10, 10, {}), ToolCursor::Arrow) << id;
    EXPECT_FALSE(tool->is_active()) << id;
    EXPECT_FALSE(tool->edits_text(ctx)) << id;
    EXPECT_TRUE(tool->pointer_lost(ctx).empty()) << id;
  }
}

TEST(ToolFactory, ToolsAreIndependent) {
  test::ToolWorld world(test::tool_document());
  const ToolContext ctx = world.ctx();
  const std::unique_ptr<Tool> a = create_tool("selection");
  const std::unique_ptr<Tool> b = create_tool("selection");
  EXPECT_NE(a.get(), b.get());
  (void)a->pointer(ctx, test::event(PointerKind::Press, {10, 10}));
  (void)a->pointer(ctx, test::event(PointerKind::Drag, {60, 60}));
  EXPECT_FALSE(b->is_active());
}

// An active tool that loses the pointer cancels its gesture by default.
class DraggingTool final : public Tool {
 public:
  std::string_view id() const override { return "dragging"; }
  bool is_active() const override { return true; }
};

TEST(ToolInterface, LostPointerCancelsAnActiveGesture) {
  test::ToolWorld world(test::tool_document());
  DraggingTool tool;
  EXPECT_EQ(tool_commands_to_json(tool.pointer_lost(world.ctx())), parse(R"([{"cancel":true}])"));
}

TEST(ToolInterface, ModsJson) {
  const Mods all{.shift = true, .alt = true, .cmd = true, .ctrl = true, .space = true};
  EXPECT_EQ(mods_from_json(mods_to_json(all)), all);
  EXPECT_EQ(mods_to_json(Mods{.alt = true}),
            parse(R"({"shift":false,"alt":true,"cmd":false,"ctrl":false,"space":false})"));
  EXPECT_EQ(mods_from_json(parse(R"({"shift":true})")), Mods{.shift = true});
  EXPECT_EQ(mods_from_json(parse(R"({"alt":1,"cmd":"yes"})")), Mods{});
  EXPECT_EQ(mods_from_json(parse("null")), Mods{});
}

TEST(ToolInterface, CommandsJson) {
  const ToolCommands commands = {
      tool_cmd::BeginGesture{"Move"},
      tool_cmd::Step{"item.move", obj({{"dx", 10}})},
      tool_cmd::EndGesture{},
      tool_cmd::CancelGesture{},
      tool_cmd::Run{"edit.delete", obj({})},
      tool_cmd::ShowDialog{"frameSize", obj({{"width", 72.5}})},
      tool_cmd::SwitchTool{"hand"},
      tool_cmd::View{obj({{"zoomAt", json::Array{1.0, 2.0}}, {"factor", std::nan("")}})},
      tool_cmd::View{obj({{"pan", json::Array{INFINITY, -3.0}}})},
  };
  EXPECT_EQ(tool_commands_to_json(commands), parse(R"([
    {"begin":"Move"},
    {"step":"item.move","args":{"dx":10}},
    {"end":true},
    {"cancel":true},
    {"run":"edit.delete","args":{}},
    {"dialog":"frameSize","fields":{"width":72.5}},
    {"switchTool":"hand"},
    {"view":{"zoomAt":[1.0,2.0],"factor":null}},
    {"view":{"pan":[null,-3.0]}}
  ])"));
  EXPECT_EQ(tool_commands_to_json({}), parse("[]"));
}

}  // namespace
}  // namespace pm
