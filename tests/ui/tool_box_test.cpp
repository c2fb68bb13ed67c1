#include "ui/frame/tool_box.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "engine/engine.h"
#include "tools/lib/tool.h"
#include "ui/app_state.h"
#include "ui/frame/frame_layout.h"
#include "ui/records/ui_json.h"
#include "ui_commands_fixture.h"
#include "ui_finder.h"

namespace pm {
namespace {

using test::obj;

constexpr std::size_t kPenSlot = 8;
constexpr std::size_t kShapeSlot = 11;

class ToolBoxTest : public test::UiCommandsFixture, public ::testing::Test {
 protected:
  ToolBoxTest() {
    for (const char* id :
         {"tool.select", "object.fill", "object.stroke", "window.panel", "view.togglePreview"})
      command(id);
  }
  void draw() {
    ImGui::SetCursorScreenPos(ImVec2(0, 0));
    show_tools_panel(app, frame::tools_column_width(app.state.toolsDoubleColumn));
  }
  // The id of a group's button: pushed under its slot index.
  // The ids are those of the harness's window, which exists after a frame.
  ImGuiID group_button_id(std::size_t slot, std::string_view icon) {
    ui.frame([&] { draw(); });
    ImGuiWindow* window = ImGui::FindWindowByName("test");
    const int key = int(slot);
    const ImGuiID seed = ImHashData(&key, sizeof key, window->ID);
    return ImHashStr(icon.data(), icon.size(), seed);
  }
  ImGuiID own_id(std::string_view salt) {
    ui.frame([&] { draw(); });
    ImGuiWindow* window = ImGui::FindWindowByName("test");
    return window->GetID(salt.data(), salt.data() + salt.size());
  }
  ImVec2 find(ImGuiID id, float step = 3) {
    auto body = [&] { draw(); };
    ui.frame(body);
    const std::optional<ImVec2> at = test::find_hovered(ui, id, ImVec2(0, 0), ImVec2(80, 700), body, step);
    EXPECT_TRUE(at.has_value());
    return at.value_or(ImVec2(-100, -100));
  }
  // Presses at `at` and holds for `seconds` (frames of 0.05 s), then
  // releases.
  void hold(ImVec2 at, int frames) {
    auto body = [&] { draw(); };
    ImGui::GetIO().DeltaTime = 0.05f;
    ui.move_to(at);
    ui.frame(body);
    ui.mouse_down(true);
    ui.frame(body);  // the press: held 0 s
    for (int i = 0; i < frames; ++i) ui.frame(body);
  }

  test::WidgetHarness ui;
};

TEST_F(ToolBoxTest, OneListForTheToolBoxTheEngineAndAutomation) {
  EXPECT_EQ(tool_groups().size(), 21u);
  EXPECT_EQ(&tool_groups(), &toolbox_tools());
  ASSERT_EQ(tool_slots().size(), kToolSlotCount);
  EXPECT_EQ(tool_slots()[kPenSlot].size(), 4u);
  EXPECT_EQ(tool_slots()[kPenSlot][0].id, "pen");
  EXPECT_EQ(tool_hover_text(tool_groups()[0][0]), "Selection Tool (V)");
  EXPECT_EQ(tool_hover_text(tool_groups()[6][2]), "Vertical Type Tool");
}

TEST_F(ToolBoxTest, ColumnWidthsAndTheHeaderToggle) {
  EXPECT_EQ(frame::tools_column_width(false), 40);
  EXPECT_EQ(frame::tools_column_width(true), 68);
  const ImVec2 at = find(own_id("double-chevron-right"));
  ui.click(at, [&] { draw(); });
  EXPECT_TRUE(app.state.toolsDoubleColumn);
}

TEST_F(ToolBoxTest, HoldingThePenOpensItsFlyoutAfterThreeTenthsOfASecond) {
  const ImVec2 pen = find(group_button_id(kPenSlot, "tool-pen"));
  hold(pen, 6);  // 0.30 s
  EXPECT_FALSE(app.state.tool_flyout);
  ui.mouse_down(false);
  ui.frame([&] { draw(); });
  // A short press is a click: the shown tool is chosen.
  ASSERT_EQ(calls_of("tool.select").size(), 1u);
  EXPECT_EQ(test::answer(calls_of("tool.select")[0]), R"({"tool":"pen"})");

  hold(pen, 8);  // 0.40 s
  ASSERT_EQ(app.state.tool_flyout, kPenSlot);
  ui.mouse_down(false);
  ui.frame([&] { draw(); });
  ui.frame([&] { draw(); });
  // The release after the hold chooses nothing and leaves the flyout open.
  EXPECT_EQ(calls_of("tool.select").size(), 1u);
  EXPECT_EQ(app.state.tool_flyout, kPenSlot);
  ImGuiWindow* flyout = ImGui::FindWindowByName("flyout8");
  ASSERT_NE(flyout, nullptr);
  EXPECT_TRUE(flyout->WasActive);
  EXPECT_NEAR(flyout->ContentSize.y, 4 * 24 + 3, 0.5);  // four rows
}

TEST_F(ToolBoxTest, ARowOfTheFlyoutSelectsItsToolAndClosesIt) {
  app.state.tool_flyout = kPenSlot;
  ui.frame([&] { draw(); });
  ImGuiWindow* flyout = ImGui::FindWindowByName("flyout8");
  ASSERT_NE(flyout, nullptr);
  // The second row: Add Anchor Point.
  ui.click(ImVec2(flyout->Pos.x + flyout->WindowPadding.x + 100,
                  flyout->Pos.y + flyout->WindowPadding.y + 24 + 1 + 12),
           [&] { draw(); });
  ASSERT_EQ(calls_of("tool.select").size(), 1u);
  EXPECT_EQ(test::answer(calls_of("tool.select")[0]), R"({"tool":"addAnchor"})");
  EXPECT_FALSE(app.state.tool_flyout);
}

TEST_F(ToolBoxTest, SecondaryClickOpensTheFlyoutAndItStays) {
  const ImVec2 pen = find(group_button_id(kPenSlot, "tool-pen"));
  ui.move_to(pen);
  ImGui::GetIO().MouseDown[1] = true;
  ui.frame([&] { draw(); });
  ImGui::GetIO().MouseDown[1] = false;
  ui.frame([&] { draw(); });
  EXPECT_EQ(app.state.tool_flyout, kPenSlot);
  ui.click(ImVec2(500, 500), [&] { draw(); });  // elsewhere in the interface
  EXPECT_EQ(app.state.tool_flyout, kPenSlot);
  EXPECT_TRUE(calls_of("tool.select").empty());
}

TEST_F(ToolBoxTest, DoubleClickOnThePolygonOpensItsSettings) {
  command("tool.polygonSettings", obj({{"sides", 7}, {"starInset", 0}}));
  engine.tool = create_tool("polygon");
  const ImVec2 at = find(group_button_id(kShapeSlot, "tool-polygon"));
  ui.click(at, [&] { draw(); });
  ui.click(at, [&] { draw(); });
  ASSERT_TRUE(app.open_dialog);
  EXPECT_EQ(app.open_dialog->dialog, "polygonSettings");
  EXPECT_EQ(test::answer(app.open_dialog->values), R"({"sides":7,"starInset":0})");
  EXPECT_EQ(calls_of("tool.polygonSettings").size(), 1u);
}

TEST_F(ToolBoxTest, WithAnotherToolTheShapeGroupShowsTheRectangleAndOnlySelectsIt) {
  const ImVec2 at = find(group_button_id(kShapeSlot, "tool-rect"));
  ui.click(at, [&] { draw(); });
  ui.click(at, [&] { draw(); });
  EXPECT_FALSE(app.open_dialog);
  EXPECT_EQ(test::answer(calls_of("tool.select").back()), R"({"tool":"rectangle"})");
}

TEST_F(ToolBoxTest, StrokeInFrontTakesTheApplyButton) {
  // The first point found is the stroke square's, right of the fill square
  // (which takes the hover where they overlap), near its top.
  const ImVec2 stroke = find(own_id("proxy_stroke"));
  ui.click(ImVec2(stroke.x + 3, stroke.y + 6), [&] { draw(); });
  const ImVec2 apply = find(own_id("proxy_apply"));
  ui.click(apply, [&] { draw(); });
  const auto calls = calls_of("object.stroke");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(test::answer(calls[0]), R"({"swatch":"[None]"})");
  EXPECT_TRUE(calls_of("object.fill").empty());
}

TEST_F(ToolBoxTest, SwapWithNothingSelectedSendsBlackToTheFillAndNoneToTheStroke) {
  const ImVec2 swap = find(own_id("proxy_swap_btn"), 2);
  ui.click(swap, [&] { draw(); });
  ASSERT_EQ(calls_of("object.fill").size(), 1u);
  EXPECT_EQ(test::answer(calls_of("object.fill")[0]), R"({"swatch":"[Black]"})");
  EXPECT_EQ(test::answer(calls_of("object.stroke")[0]), R"({"swatch":"[None]"})");
}

}  // namespace
}  // namespace pm
