#include "ui/panels/gradient/gradient_panel.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <functional>

#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "format/project.h"
#include "geom/shapes.h"
#include "ui/app_state.h"
#include "ui/panels/color/color_panel.h"
#include "ui_commands_fixture.h"
#include "ui_finder.h"
#include "widget_harness.h"

namespace pm {
namespace {

Gradient three_models() {
  Gradient g;
  g.kind = GradientKind::Linear;
  g.stops = {GradientStop{0, Rgb{1, 0, 0}, 1, 0.5f},
             GradientStop{0.5f, Cmyk{0.2f, 0.4f, 0.6f, 0.1f}, 1, 0.5f}, GradientStop{1, Gray{0.7f}, 1, 0.5f}};
  return g;
}

TEST(GradientStops, ColoursKeepTheirModel) {
  const json::Value v = gradient_stops_json(three_models().stops);
  ASSERT_EQ(v.as_array().size(), 3u);
  EXPECT_EQ(v.as_array()[0].find("color")->as_string(), "#ff0000");
  EXPECT_NEAR(v.as_array()[1].find("color")->find("c")->as_f64(), 20, 1e-4);
  EXPECT_NEAR(v.as_array()[1].find("color")->find("k")->as_f64(), 10, 1e-4);
  EXPECT_NEAR(v.as_array()[2].find("color")->find("gray")->as_f64(), 70, 1e-4);
  EXPECT_NEAR(gradient_fill_angle(std::nullopt, std::array<double, 4>{0, 0, 100, -100}), 45, 1e-9);
  EXPECT_EQ(gradient_fill_angle(30.0, std::nullopt), 30);
}

// Through the real commands: moving the first stop leaves the CMYK and grey
// stops in their models, also after saving and reopening.
TEST(GradientStops, AnotherStopsEditKeepsCmykThroughSaveAndReopen) {
  Engine engine = engine_new();
  NewDocumentOptions o;
  Document doc = document_new(o);
  doc.swatches.push_back(Swatch{"Blend", SwatchGradient{three_models()}});
  Item item;
  item.path = rect_path(Rect{10, 10, 110, 60});
  item.fill.swatch = "Blend";
  const Id id = insert_item(doc, SpreadList::Doc, 0, std::move(item)).value();
  const std::size_t slot = add_document(engine, doc_slot_new(std::move(doc)));
  engine.docs[slot].selection.items = {id};
  engine.active = slot;

  const Gradient g = three_models();
  json::Value stops = gradient_stops_json(g.stops);
  stops.as_array()[0]["location"] = 10.0;
  json::Value args = json::Object{};
  args["stops"] = std::move(stops);
  const CommandResult r = run_command(engine, "object.gradient", std::move(args));
  ASSERT_TRUE(r) << fmt_command_error(r.error());

  // The gradient of the item's fill, whatever swatch the command gave it.
  auto stops_after = [id](const Document& d) {
    const Shared<Item> filled = item_by_id(d, id);
    for (const Swatch& s : d.swatches)
      if (const auto* sg = std::get_if<SwatchGradient>(&s.value);
          sg && filled && s.name == filled->fill.swatch)
        return sg->gradient.stops;
    return std::vector<GradientStop>{};
  };
  const Document& now = *engine.docs[slot].document;
  std::vector<GradientStop> after = stops_after(now);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_NEAR(after[0].offset, 0.1f, 1e-6);
  ASSERT_TRUE(std::holds_alternative<Cmyk>(after[1].color));
  EXPECT_NEAR(std::get<Cmyk>(after[1].color).m, 0.4f, 1e-6);
  ASSERT_TRUE(std::holds_alternative<Gray>(after[2].color));

  const auto bytes = write_project(now);
  ASSERT_TRUE(bytes);
  const auto reopened = read_project(*bytes);
  ASSERT_TRUE(reopened);
  after = stops_after(*reopened);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<Cmyk>(after[1].color));
  EXPECT_TRUE(std::holds_alternative<Gray>(after[2].color));
}

TEST(ColorPanelValues, RampAndCmykShown) {
  EXPECT_EQ(color_ramp_pick(0, 0.5f), (std::array<std::uint8_t, 3>{255, 0, 0}));
  EXPECT_EQ(color_ramp_pick(0.3f, 0), (std::array<std::uint8_t, 3>{255, 255, 255}));
  EXPECT_EQ(color_ramp_pick(0.3f, 1), (std::array<std::uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(color_ramp_pick(1, 0.5f), color_ramp_pick(0, 0.5f));
  struct Case {
    Color color;
    std::array<float, 4> want;
  };
  const Case cases[] = {
      {Rgb{1, 0, 0}, {0, 1, 1, 0}},
      {Rgb{1, 1, 1}, {0, 0, 0, 0}},
      {Rgb{0, 0, 0}, {0, 0, 0, 1}},
      {Cmyk{0.1f, 0.2f, 0.3f, 0.4f}, {0.1f, 0.2f, 0.3f, 0.4f}},
  };
  for (const Case& c : cases) {
    const std::array<float, 4> got = color_panel_cmyk(c.color);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.want[i], 1e-6);
  }
}

// The two panels drawn in the harness over a print document whose one
// rectangle is filled with a listed swatch ("Brand Red") or the three-model
// gradient ("Blend"); the commands are recorded.
class ColourPanelsTest : public test::UiCommandsFixture, public ::testing::Test {
 protected:
  ColourPanelsTest() {
    for (const char* id : {"object.gradient", "object.fill", "object.stroke", "object.color"}) command(id);
    open_document(1);
    Document d = *engine.docs[0].document;
    d.swatches.push_back(Swatch{"Blend", SwatchGradient{three_models()}});
    d.swatches.push_back(Swatch{"Brand Red", SwatchColor{Rgb{1, 0, 0}, ColorType::Process}});
    Item item;
    item.path = rect_path(Rect{10, 10, 110, 60});
    item.fill.swatch = "Brand Red";
    item_id = insert_item(d, SpreadList::Doc, 0, std::move(item)).value();
    engine.docs[0].document = share(std::move(d));
    engine.docs[0].selection.items = {item_id};
  }
  void fill_with(std::string swatch) {
    Document d = *engine.docs[0].document;
    Item* item = item_by_id_mut(d, item_id);
    ASSERT_NE(item, nullptr);
    item->fill.swatch = std::move(swatch);
    engine.docs[0].document = share(std::move(d));
  }
  ImVec2 find(ImGuiID id, const std::function<void()>& body) {
    ui.frame(body);
    const std::optional<ImVec2> at = test::find_hovered(ui, id, ImVec2(12, 10), ImVec2(790, 300), body, 4);
    EXPECT_TRUE(at.has_value());
    return at.value_or(ImVec2(-100, -100));
  }
  ImGuiID window_id(const char* salt) {
    ui.frame([] {});
    return ImGui::FindWindowByName("test")->GetID(salt);
  }

  test::WidgetHarness ui;
  Id item_id = 0;
};

// The document follows the slider only once it is let go: one command, with
// the value where the pointer left it.
TEST_F(ColourPanelsTest, ATintDragSendsOnceOnRelease) {
  const std::function<void()> body = [&] { show_color_panel(app); };
  const ImVec2 at = find(window_id("##tint"), body);
  ui.move_to(ImVec2(at.x + 60, at.y));
  ui.frame(body);
  ui.mouse_down(true);
  ui.frame(body);
  for (float dx : {120.0f, 160.0f, 200.0f}) {
    ui.move_to(ImVec2(at.x + dx, at.y));
    ui.frame(body);
  }
  EXPECT_TRUE(calls_of("object.fill").empty());
  ui.mouse_down(false);
  ui.frame(body);
  ui.frame(body);
  const auto calls = calls_of("object.fill");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].find("swatch")->as_string(), "Brand Red");
  const double tint = calls[0].find("tint")->as_f64();
  // Where it was let go, a quarter of the way along, not the tint it had.
  EXPECT_GT(tint, 0.05);
  EXPECT_LT(tint, 0.6);
}

// An RGB red shown in the CMYK mode of a print document: C 0 M 100 Y 100 K 0,
// read from each component's field once it is opened for typing.
TEST_F(ColourPanelsTest, RedInCmykModeShowsItsInks) {
  const std::function<void()> body = [&] { show_color_panel(app); };
  const char* fields[] = {"cmyk0", "cmyk1", "cmyk2", "cmyk3"};
  const char* want[] = {"0", "100", "100", "0"};
  ui.frame(body);
  for (std::size_t i = 0; i < 4; ++i) {
    ImGuiWindow* w = ImGui::FindWindowByName("test");
    ASSERT_NE(w, nullptr);
    const ImGuiID id = ImHashStr("##number", 0, w->GetID(fields[i]));
    const ImVec2 at = find(id, body);
    ImGui::GetIO().KeyCtrl = true;
    ui.click(at, body);
    ImGui::GetIO().KeyCtrl = false;
    const ImGuiInputTextState* state = ImGui::GetInputTextState(ImGui::GetActiveID());
    ASSERT_NE(state, nullptr) << fields[i];
    EXPECT_EQ(std::string(state->TextA.Data, std::size_t(state->CurLenA)), want[i]) << fields[i];
    ui.press(ImGuiKey_Escape, body);
  }
  EXPECT_TRUE(calls_of("object.color").empty());
}

TEST_F(ColourPanelsTest, ALocationBeyondTheBarIsHeldTo100AndTheOtherStopsKeepTheirModel) {
  fill_with("Blend");
  const std::function<void()> body = [&] { show_gradient_panel(app); };
  ui.frame(body);
  const ImVec2 at = find(test::spin_edit_id("grad_loc"), body);
  test::type_into_at(ui, at, "150", body);
  const auto calls = calls_of("object.gradient");
  ASSERT_EQ(calls.size(), 1u);
  const json::Array& stops = calls[0].find("stops")->as_array();
  ASSERT_EQ(stops.size(), 3u);
  EXPECT_EQ(stops[0].find("location")->as_f64(), 100);
  EXPECT_NEAR(stops[1].find("color")->find("m")->as_f64(), 40, 1e-4);  // still CMYK
  EXPECT_NEAR(stops[2].find("color")->find("gray")->as_f64(), 70, 1e-4);
}

}  // namespace
}  // namespace pm
