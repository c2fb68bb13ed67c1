// The colour channel rows (bar, marker, number field, commit) and the
// margin field reader of the dialogs.

#include "ui/panels/color/channel_rows.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "base/json/value.h"
#include "color/convert.h"
#include "doc/edit/doc_items.h"
#include "engine/engine.h"
#include "geom/shapes.h"
#include "panel_probe.h"
#include "ui/dialogs/document/margin_field_reader.h"
#include "ui/panels/color/color_panel.h"
#include "ui_commands_fixture.h"
#include "widget_harness.h"

namespace pm {
namespace {

TEST(ChannelRows, MarkerBarWidthAndFieldNumbers) {
  EXPECT_FLOAT_EQ(channel_marker_x(30, 200, 0.5f), 130);
  EXPECT_FLOAT_EQ(channel_marker_x(30, 200, 1.5f), 230);
  EXPECT_FLOAT_EQ(channel_marker_x(30, 200, -1), 30);
  EXPECT_FLOAT_EQ(channel_bar_width(300), 240);
  EXPECT_FLOAT_EQ(channel_bar_width(100), 60);  // narrow panels keep a 60-point bar
  struct Case {
    float value, scale;
    int shown;
  };
  for (const Case& c : {Case{0.5f, 255, 128}, Case{0.5f, 100, 50}, Case{1.2f, 100, 100}, Case{-0.1f, 255, 0},
                        Case{0.004f, 100, 0}, Case{0.125f, 100, 13}})
    EXPECT_EQ(channel_field_number(c.value, c.scale), c.shown) << c.value << " × " << c.scale;
}

TEST(ChannelRows, RampsRunFromNothingToFullStrength) {
  EXPECT_EQ(rgb_ramp_color(0, 0), (std::array<std::uint8_t, 3>{5, 0, 0}));     // 0.5/24 of red
  EXPECT_EQ(rgb_ramp_color(2, 23), (std::array<std::uint8_t, 3>{0, 0, 249}));  // 23.5/24 of blue
  const std::array<std::uint8_t, 3> light = cmyk_ramp_color(0, 0), full = cmyk_ramp_color(0, 23);
  EXPECT_GT(light[0], 240);  // nearly white
  const Rgb3 cyan = color_to_srgb(Color(Cmyk{23.5f / 24, 0, 0, 0}));
  EXPECT_EQ(full[0], std::uint8_t(std::clamp(cyan[0] * 255.0f, 0.0f, 255.0f)));
  EXPECT_LT(full[0], full[2]);  // cyan: little red, much blue
}

// The row in a harness window: the letter, then the bar from its cursor.
class ChannelRowTest : public ::testing::Test {
 protected:
  void draw() {
    ui.frame([&] { rgb_channel_row("R", 0, value, commit, 255, ""); });
  }
  test::WidgetHarness ui;
  float value = 0.5f;
  bool commit = false;
};

TEST_F(ChannelRowTest, DraggingPastTheEndHoldsOneAndReleasingCommitsOnce) {
  draw();
  // The bar starts after the letter and is 14 points high.
  const float y = 10 + 7;
  ui.move_to(ImVec2(60, y));
  draw();
  ui.mouse_down(true);
  draw();
  EXPECT_FALSE(commit);
  ui.move_to(ImVec2(2000, y));
  draw();
  draw();
  EXPECT_FLOAT_EQ(value, 1.0f);
  EXPECT_FALSE(commit);  // a drag in progress changes the value only
  ui.mouse_down(false);
  draw();
  EXPECT_TRUE(commit);
  EXPECT_FLOAT_EQ(value, 1.0f);
  commit = false;
  draw();
  EXPECT_FALSE(commit);
}

// The colour panel shows the document's colour every frame: the value a
// drag on a channel bar reaches must be the one applied when it ends.
class ColorPanelChannelsTest : public test::UiCommandsFixture, public ::testing::Test {};

TEST_F(ColorPanelChannelsTest, ADragAppliesWhereItWasLetGo) {
  command("object.color");
  open_document(1);
  Document& d = make_mut(engine.docs[0].document);
  Item box = new_item(issue_id(d), d.layers.front().id, Shape::Rectangle, rect_path(Rect{0, 0, 50, 50}));
  box.fill.swatch = "[Black]";
  const Id id = box.id;
  ASSERT_TRUE(insert_item(d, SpreadList::Doc, 0, std::move(box)).has_value());
  engine.docs[0].selection.items = {id};
  test::WidgetHarness ui;
  auto body = [&] { show_color_panel(app); };
  // The cyan bar, found by its id; dragged past its right end.
  const std::optional<ImVec2> at =
      test::find_hovered(ui, test::probe_id({"cmyk0", "bar"}), ImVec2(12, 10), ImVec2(400, 200), body, 4);
  ASSERT_TRUE(at);
  ui.mouse_down(true);
  ui.frame(body);
  ui.move_to(ImVec2(1500, at->y));
  ui.frame(body);
  ui.frame(body);
  EXPECT_TRUE(calls_of("object.color").empty());  // nothing while dragging
  ui.mouse_down(false);
  ui.frame(body);
  const auto calls = calls_of("object.color");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(test::answer(calls[0]), R"({"color":{"c":100.0,"k":100.0,"m":0.0,"y":0.0},"target":"fill"})");

  // A number typed into the magenta field: held while it is typed, applied
  // when Enter ends it.
  const std::optional<ImVec2> field = test::find_hovered(ui, test::probe_id({"cmyk1", "##number"}),
                                                         ImVec2(12, 10), ImVec2(800, 200), body, 4);
  ASSERT_TRUE(field);
  ImGui::GetIO().KeyCtrl = true;
  ui.click(*field, body);
  ui.press(ImGuiKey_A, body);
  ImGui::GetIO().KeyCtrl = false;
  ui.type("50");
  ui.frame(body);
  ui.frame(body);
  ui.press(ImGuiKey_Enter, body);
  const auto typed = calls_of("object.color");
  ASSERT_EQ(typed.size(), 2u);
  EXPECT_EQ(test::answer(typed[1]), R"({"color":{"c":0.0,"k":100.0,"m":50.0,"y":0.0},"target":"fill"})");

  // A drag on the yellow field: the number it reached is applied on release.
  const std::optional<ImVec2> yellow = test::find_hovered(ui, test::probe_id({"cmyk2", "##number"}),
                                                          ImVec2(12, 10), ImVec2(800, 200), body, 4);
  ASSERT_TRUE(yellow);
  ui.move_to(*yellow);
  ui.frame(body);
  ui.mouse_down(true);
  ui.frame(body);
  for (int step = 1; step <= 8; ++step) {
    ui.move_to(ImVec2(yellow->x + 5.0f * float(step), yellow->y));
    ui.frame(body);
  }
  ui.mouse_down(false);
  ui.frame(body);
  const auto dragged = calls_of("object.color");
  ASSERT_EQ(dragged.size(), 3u);
  const double y = dragged[2].find("color")->find("y")->as_f64();
  EXPECT_GT(y, 10.0) << test::answer(dragged[2]);
}

TEST(MarginFieldReader, SidesByPrefixAndMissingFields) {
  const json::Value fields = test::obj(
      {{"marginTop", 10}, {"marginBottom", "12.5"}, {"marginInside", 3.0}, {"Top", 1}, {"Outside", "x"}});
  EXPECT_EQ(read_margin_field(fields, "margin", 0), 10);
  EXPECT_EQ(read_margin_field(fields, "margin", 1), 12.5);
  EXPECT_EQ(read_margin_field(fields, "margin", 2), 3);
  EXPECT_EQ(read_margin_field(fields, "margin", 3), 0);  // no "marginOutside"
  EXPECT_EQ(read_margin_field(fields, "", 0), 1);        // an empty prefix reads "Top"
  EXPECT_EQ(read_margin_field(fields, "", 3), 0);        // "Outside" holds no number
  EXPECT_EQ(read_margin_field(fields, "margin", 4), 0);
  EXPECT_EQ(read_margin_field(json::Value(), "margin", 0), 0);
}

}  // namespace
}  // namespace pm
