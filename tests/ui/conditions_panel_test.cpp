// The Conditional Text panel against a recording command table: ticks from
// the selection's attributes, what a click on a condition sends (or says
// without a text selection) and the new-condition row.

#include "ui/panels/conditions/conditions_panel.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <functional>

#include "engine/engine.h"
#include "panel_probe.h"
#include "ui/app_state.h"
#include "ui/widgets/widgets.h"
#include "ui_commands_fixture.h"
#include "widget_harness.h"

namespace pm {
namespace {

// Condition rows start at (10, 10) and are 22 points high; the name area
// starts 42 points in.
ImVec2 condition_name_point(int row) { return ImVec2(120, 10 + 22.0f * float(row) + 11); }

class ConditionsPanelTest : public test::UiCommandsFixture, public ::testing::Test {
 protected:
  void setup(json::Value attrs, bool text_selected) {
    command("type.selectionAttrs", std::move(attrs));
    for (const char* id : {"condition.options", "condition.delete", "condition.new"}) command(id);
    open_document(1);
    Document& d = make_mut(engine.docs[0].document);
    Condition a, b;
    a.name = "A";
    b.name = "B";
    b.visible = false;
    d.conditions = {a, b};
    if (text_selected) engine.docs[0].selection.text = TextSelection{};
  }
  void draw() { ui.frame(body); }

  test::WidgetHarness ui;
  std::function<void()> body = [this] { show_conditions_panel(app); };
};

json::Value conditions_carried(std::initializer_list<const char*> names) {
  json::Array list;
  for (const char* n : names) list.emplace_back(n);
  return test::obj({{"chars", test::obj({{"conditions", json::Value(std::move(list))}})}});
}

TEST_F(ConditionsPanelTest, AClickTogglesTheConditionOnTheSelectedText) {
  command("condition.apply");
  setup(conditions_carried({"A"}), true);
  draw();
  ui.click(condition_name_point(0), body);
  ui.click(condition_name_point(1), body);
  const auto calls = calls_of("condition.apply");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(test::answer(calls[0]), R"({"name":"A","on":false})");
  EXPECT_EQ(test::answer(calls[1]), R"({"name":"B","on":true})");
}

TEST_F(ConditionsPanelTest, WithoutATextSelectionNothingRunsAndTheStatusSaysWhy) {
  command("condition.apply");
  setup(conditions_carried({"A"}), false);
  engine.docs[0].selection.items = {1};
  app.french = false;
  test::ShownTexts shown;
  draw();
  ui.click(condition_name_point(0), body);
  EXPECT_TRUE(calls_of("condition.apply").empty());
  EXPECT_EQ(app.status_message, "Select text to apply a condition");
  EXPECT_FALSE(shown.has("Remove Conditions from Selection"));

  app.french = true;
  set_french_interface(true);
  ui.click(condition_name_point(0), body);
  EXPECT_EQ(app.status_message, "Sélectionnez du texte pour appliquer une condition");
}

TEST_F(ConditionsPanelTest, AFailedApplyIsReportedUnderThePanelsName) {
  command("condition.apply", Err(CommandError::msg("the text is locked")));
  setup(conditions_carried({}), true);
  draw();
  ui.click(condition_name_point(0), body);
  EXPECT_EQ(app.status_message, "Conditional Text: the text is locked");
}

TEST_F(ConditionsPanelTest, TheEyeSendsTheOppositeVisibility) {
  command("condition.apply");
  setup(conditions_carried({}), true);
  std::vector<float> eyes;  // the rows whose eye is drawn, by centre
  install_icon_painter([&](ImDrawList&, ImVec2 min, ImVec2 max, std::string_view name, ImU32) {
    if (name == "eye") eyes.push_back((min.y + max.y) / 2);
  });
  draw();
  install_icon_painter(nullptr);
  EXPECT_EQ(eyes, std::vector<float>{10 + 11});  // A only: B is hidden
  ui.click(ImVec2(20, 10 + 22 + 11), body);      // B is hidden
  ASSERT_EQ(calls_of("condition.options").size(), 1u);
  EXPECT_EQ(test::answer(calls_of("condition.options")[0]), R"({"name":"B","visible":true})");
}

TEST_F(ConditionsPanelTest, RemoveShowsOnlyWhileTheTextCarriesACondition) {
  command("condition.apply");
  setup(conditions_carried({"B"}), true);
  test::ShownTexts shown;
  draw();
  EXPECT_TRUE(shown.has("Remove Conditions from Selection"));
  ASSERT_TRUE(test::click_widget(
      ui, test::probe_id({"conditions", test::toolkit_label("Remove Conditions from Selection")}), body));
  ASSERT_EQ(calls_of("condition.apply").size(), 1u);
  EXPECT_EQ(test::answer(calls_of("condition.apply")[0]), R"({"name":null,"only":true})");
}

TEST_F(ConditionsPanelTest, NewTrimsTheNameAndEmptiesTheField) {
  command("condition.apply");
  setup(conditions_carried({}), true);
  make_mut(engine.docs[0].document).conditions.clear();
  test::ShownTexts shown;
  draw();
  EXPECT_TRUE(shown.has("No conditions. Create one, then select text and click it to apply."));
  EXPECT_FALSE(shown.has("Remove Conditions from Selection"));
  const ImGuiID field = test::probe_id({"conditions", "##new_condition_name"});
  const ImGuiID button = test::probe_id({"conditions", test::toolkit_label("New")});
  const std::optional<ImVec2> at = test::find_hovered(ui, field, ImVec2(12, 10), ImVec2(200, 80), body, 4);
  ASSERT_TRUE(at);
  ui.click(*at, body);
  ui.type("   ");
  draw();
  ASSERT_TRUE(test::click_widget(ui, button, body));
  EXPECT_TRUE(calls_of("condition.new").empty());  // blank: nothing
  ui.click(*at, body);
  ui.type(" Draft ");
  draw();
  ASSERT_TRUE(test::click_widget(ui, button, body));
  ASSERT_EQ(calls_of("condition.new").size(), 1u);
  EXPECT_EQ(test::answer(calls_of("condition.new")[0]), R"({"name":"Draft"})");
  const std::optional<std::string> kept =
      ui::memory_get_temp_string(ui.context(), ui::global_id("new_condition_name"));
  EXPECT_EQ(kept.value_or("?"), "");
}

TEST_F(ConditionsPanelTest, ARefusedNameStaysInTheFieldAndEnterCreatesNothing) {
  command("condition.new", Err(CommandError::msg("a condition `Draft` exists already")));
  command("type.selectionAttrs", conditions_carried({}));
  open_document(1);
  draw();
  const ImGuiID field = test::probe_id({"conditions", "##new_condition_name"});
  const ImGuiID button = test::probe_id({"conditions", test::toolkit_label("New")});
  const std::optional<ImVec2> at = test::find_hovered(ui, field, ImVec2(12, 10), ImVec2(200, 80), body, 4);
  ASSERT_TRUE(at);
  ui.click(*at, body);
  ui.type("  Draft ");
  draw();
  ui.press(ImGuiKey_Enter, body);
  EXPECT_TRUE(calls_of("condition.new").empty());  // only the button creates
  ASSERT_TRUE(test::click_widget(ui, button, body));
  ASSERT_EQ(calls_of("condition.new").size(), 1u);
  EXPECT_EQ(test::answer(calls_of("condition.new")[0]), R"({"name":"Draft"})");
  EXPECT_EQ(app.status_message, "Conditional Text: a condition `Draft` exists already");
  const std::optional<std::string> kept =
      ui::memory_get_temp_string(ui.context(), ui::global_id("new_condition_name"));
  EXPECT_EQ(kept.value_or("?"), "  Draft ");
}

}  // namespace
}  // namespace pm
