// The Layers panel against a recording command table: the rows it shows,
// the footer, the command each control sends and the labels of object rows.

#include "ui/panels/layers/layers_panel.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <functional>

#include "base/strings.h"
#include "doc/edit/doc_items.h"
#include "doc/text/story_ops.h"
#include "engine/engine.h"
#include "geom/shapes.h"
#include "panel_probe.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/shared/style_names.h"
#include "ui/widgets/widgets.h"
#include "ui_commands_fixture.h"
#include "widget_harness.h"

namespace pm {
namespace {

// Rows start at the harness's cursor (10, 10), 24 points high, across the
// window's 780-point content width.
constexpr float kLayersLeft = 10, kLayersTop = 10, kLayersRight = 790;
ImVec2 layers_row_point(int row, float dx) {
  return ImVec2(kLayersLeft + dx, kLayersTop + 24.0f * float(row) + 12);
}

class LayersPanelTest : public test::UiCommandsFixture, public ::testing::Test {
 protected:
  LayersPanelTest() {
    for (const char* id :
         {"layer.set", "layer.activate", "selection.set", "object.setFlags", "layer.delete", "layer.new",
          "object.setLayer", "layer.merge", "layer.others", "layer.deleteUnused"})
      command(id);
  }
  Document& doc() { return make_mut(engine.docs[*engine.active].document); }
  DocSlot& slot() { return engine.docs[*engine.active]; }
  // Layers A (frontmost), B, C; A active. Answers their ids.
  std::array<Id, 3> three_layers() {
    open_document(1);
    Document& d = doc();
    const Id a = d.layers.front().id;
    d.layers.front().name = "A";
    Layer b, c;
    b.id = issue_id(d);
    b.name = "B";
    c.id = issue_id(d);
    c.name = "C";
    d.layers.push_back(b);
    d.layers.push_back(c);
    slot().active_layer = a;
    return {a, b.id, c.id};
  }
  Id add_item(Id layer, Shape shape, std::string name = {}) {
    const Id id = issue_id(doc());
    Item item = new_item(id, layer, shape, rect_path(Rect{0, 0, 10, 10}));
    item.name = std::move(name);
    EXPECT_TRUE(insert_item(doc(), SpreadList::Doc, 0, std::move(item)).has_value());
    return id;
  }
  void draw() { ui.frame(body); }

  test::WidgetHarness ui;
  std::function<void()> body = [this] { show_layers_panel(app); };
};

TEST_F(LayersPanelTest, RowsRunBackToFrontAndTheFooterCountsLayers) {
  three_layers();
  test::ShownTexts shown;
  draw();
  EXPECT_EQ(shown.order_of({"A", "B", "C"}), (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_TRUE(shown.has("Page: 1, 3 Layers"));

  doc().layers.resize(1);
  shown.clear();
  draw();
  EXPECT_TRUE(shown.has("Page: 1, 1 Layer"));
}

TEST(LayersFooter, CountsInBothLanguages) {
  struct Case {
    bool french;
    std::size_t layers;
    const char* text;
  };
  for (const Case& c : {Case{false, 1, "Page: 4, 1 Layer"}, Case{false, 2, "Page: 4, 2 Layers"},
                        Case{true, 1, "Page : 4, 1 calque"}, Case{true, 3, "Page : 4, 3 calques"}}) {
    set_french_interface(c.french);
    EXPECT_EQ(layers_footer_text("4", c.layers), c.text);
  }
  set_french_interface(false);
}

TEST_F(LayersPanelTest, WithoutADocumentNothingIsDrawn) {
  test::ShownTexts shown;
  draw();
  EXPECT_TRUE(shown.all().empty());
  EXPECT_TRUE(test::fake_calls().empty());
}

TEST_F(LayersPanelTest, LayerRowControlsSendTheirCommands) {
  const auto [a, b, c] = three_layers();
  draw();
  // Row 0 is C: its eye, its lock, a click on its name.
  ui.click(layers_row_point(0, 11), body);
  ui.click(layers_row_point(0, 33), body);
  ui.click(layers_row_point(0, 200), body);
  EXPECT_EQ(test::answer(calls_of("layer.set")[0]), test::answer(test::obj({{"id", c}, {"visible", false}})));
  EXPECT_EQ(test::answer(calls_of("layer.set")[1]), test::answer(test::obj({{"id", c}, {"locked", true}})));
  ASSERT_EQ(calls_of("layer.activate").size(), 1u);
  EXPECT_EQ(test::answer(calls_of("layer.activate")[0]), test::answer(test::obj({{"id", c}})));
  (void)a;
  (void)b;
}

TEST_F(LayersPanelTest, TheSelectionSquareSelectsTheLayersItemsFrontmostFirst) {
  const auto [a, b, c] = three_layers();
  const Id back = add_item(a, Shape::Rectangle);
  const Id front = add_item(a, Shape::Oval);
  (void)add_item(b, Shape::Oval);
  draw();
  // Row 2 is A; its square sits 12 points left of the right edge.
  ui.click(ImVec2(kLayersRight - 12, layers_row_point(2, 0).y), body);
  // Row 1 is B, whose item is on the current spread too; row 0 (C) has none.
  ui.click(ImVec2(kLayersRight - 12, layers_row_point(0, 0).y), body);
  const auto calls = calls_of("selection.set");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(test::answer(calls[0]), test::answer(*json::parse(cat("{\"ids\":[", front, ",", back, "]}"))));
  EXPECT_EQ(test::answer(calls[1]), R"({"ids":[]})");
  (void)c;
}

TEST_F(LayersPanelTest, TheActiveLayerStartsOpenAndTheTriangleClosesIt) {
  const auto [a, b, c] = three_layers();
  (void)add_item(a, Shape::Rectangle, "Back");
  (void)add_item(a, Shape::Oval, "Front");
  (void)add_item(b, Shape::Oval, "On B");
  test::ShownTexts shown;
  draw();
  EXPECT_EQ(shown.order_of({"A", "Front", "Back"}), (std::vector<std::string>{"A", "Front", "Back"}));
  EXPECT_FALSE(shown.has("On B"));
  ui.click(layers_row_point(2, 53), body);  // A's triangle
  shown.clear();
  draw();
  EXPECT_FALSE(shown.has("Front"));
  EXPECT_TRUE(test::fake_calls().empty());  // the triangle runs nothing
  ui.click(layers_row_point(1, 53), body);  // B's opens
  shown.clear();
  draw();
  EXPECT_TRUE(shown.has("On B"));
  (void)c;
}

TEST_F(LayersPanelTest, ObjectRowsSendFlagsAndSelectionWithAdd) {
  const auto [a, b, c] = three_layers();
  const Id item = add_item(a, Shape::Rectangle, "Box");
  draw();
  // Row 3 is A's only item.
  ui.click(layers_row_point(3, 11), body);
  ui.click(layers_row_point(3, 33), body);
  ui.click(layers_row_point(3, 150), body);
  ui.shift(true);
  ui.click(layers_row_point(3, 150), body);
  ui.shift(false);
  const auto flags = calls_of("object.setFlags");
  ASSERT_EQ(flags.size(), 2u);
  EXPECT_EQ(test::answer(flags[0]),
            test::answer(*json::parse(cat("{\"hidden\":true,\"ids\":[", item, "]}"))));
  EXPECT_EQ(test::answer(flags[1]),
            test::answer(*json::parse(cat("{\"ids\":[", item, "],\"locked\":true}"))));
  const auto selections = calls_of("selection.set");
  ASSERT_EQ(selections.size(), 2u);
  EXPECT_EQ(test::answer(selections[0]),
            test::answer(*json::parse(cat("{\"add\":false,\"ids\":[", item, "]}"))));
  EXPECT_EQ(test::answer(selections[1]),
            test::answer(*json::parse(cat("{\"add\":true,\"ids\":[", item, "]}"))));
  (void)b;
  (void)c;
}

TEST_F(LayersPanelTest, FooterButtonsDeleteTheActiveLayerOrMakeOne) {
  const auto [a, b, c] = three_layers();
  draw();
  // The footer follows the three rows and 6 points of space.
  const float y = kLayersTop + 3 * 24 + 6 + 10;
  ui.click(ImVec2(kLayersRight - 10, y), body);
  ui.click(ImVec2(kLayersRight - 34, y), body);
  ASSERT_EQ(calls_of("layer.delete").size(), 1u);
  EXPECT_EQ(test::answer(calls_of("layer.delete")[0]), test::answer(test::obj({{"id", a}})));
  EXPECT_EQ(test::answer(calls_of("layer.new")[0]), "{}");
  (void)b;
  (void)c;
}

TEST_F(LayersPanelTest, TheContextMenuOffersMergeOnlyForAnotherLayer) {
  const auto [a, b, c] = three_layers();
  test::ShownTexts shown;
  auto right_click = [&](ImVec2 at) {
    ui.move_to(at);
    draw();
    ImGui::GetIO().MouseDown[1] = true;
    draw();
    ImGui::GetIO().MouseDown[1] = false;
    draw();
  };
  right_click(layers_row_point(2, 200));  // A, the active layer
  EXPECT_TRUE(shown.has("Delete Unused Layers"));
  EXPECT_FALSE(shown.has("Merge into Active Layer"));
  ui.move_to(ImVec2(700, 500));
  ImGui::GetIO().MouseDown[0] = true;  // a click elsewhere closes it
  draw();
  ImGui::GetIO().MouseDown[0] = false;
  draw();
  shown.clear();
  right_click(layers_row_point(0, 200));  // C
  EXPECT_TRUE(shown.has("Merge into Active Layer"));
  // The entries run their commands: find "Merge into Active Layer" by id.
  const ImGuiWindow* popup = ImGui::GetCurrentContext()->OpenPopupStack.empty()
                                 ? nullptr
                                 : ImGui::GetCurrentContext()->OpenPopupStack.back().Window;
  ASSERT_NE(popup, nullptr);
  const ImGuiID merge = ImHashStr("###Merge into Active Layer", 0, popup->ID);
  const std::optional<ImVec2> at = test::find_hovered(
      ui, merge, popup->Pos, ImVec2(popup->Pos.x + popup->Size.x, popup->Pos.y + popup->Size.y), body, 4);
  ASSERT_TRUE(at);
  ui.click(*at, body);
  ASSERT_EQ(calls_of("layer.merge").size(), 1u);
  EXPECT_EQ(test::answer(calls_of("layer.merge")[0]),
            test::answer(*json::parse(cat("{\"ids\":[", a, ",", c, "],\"into\":", a, "}"))));
  (void)b;
}

TEST_F(LayersPanelTest, IconsOfAHiddenLayersItemsAreDimmed) {
  const auto [a, b, c] = three_layers();
  doc().layers.front().visible = false;  // A, open as the active layer
  const Id shown_item = add_item(a, Shape::Rectangle, "Shown");
  Document& d = doc();
  Item hidden = new_item(issue_id(d), a, Shape::Oval, rect_path(Rect{0, 0, 5, 5}));
  hidden.hidden = true;
  hidden.locked = true;
  ASSERT_TRUE(insert_item(d, SpreadList::Doc, 0, std::move(hidden)).has_value());
  struct Painted {
    std::string name;
    float y;
    ImU32 color;
  };
  std::vector<Painted> painted;
  install_icon_painter([&](ImDrawList&, ImVec2 min, ImVec2 max, std::string_view name, ImU32 color) {
    painted.push_back({std::string(name), (min.y + max.y) / 2, color});
  });
  draw();
  install_icon_painter(nullptr);
  const UiPalette palette = widget_palette();
  auto icons_of_row = [&](int row) {
    std::vector<std::pair<std::string, ImU32>> out;
    for (const Painted& p : painted)
      if (std::abs(p.y - layers_row_point(row, 0).y) < 1) out.emplace_back(p.name, p.color);
    return out;
  };
  const ImU32 faint = ui::palette_color(palette, palette_slot::text_disabled);
  const ImU32 normal = ui::palette_color(palette, palette_slot::icon);
  // Row 2 is A itself: hidden, so no eye; the active mark in the icon colour.
  EXPECT_EQ(icons_of_row(2), (std::vector<std::pair<std::string, ImU32>>{{"tool-pen", normal}}));
  // Row 3, the frontmost item, is hidden and locked: the lock alone, dimmed.
  EXPECT_EQ(icons_of_row(3), (std::vector<std::pair<std::string, ImU32>>{{"lock", faint}}));
  // Row 4 shows its eye, dimmed.
  EXPECT_EQ(icons_of_row(4), (std::vector<std::pair<std::string, ImU32>>{{"eye", faint}}));
  // B's row keeps its eye in the icon colour.
  EXPECT_EQ(icons_of_row(1), (std::vector<std::pair<std::string, ImU32>>{{"eye", normal}}));
  (void)shown_item;
  (void)c;
}

TEST(LayerObjectLabel, NamesKindsAndStoryPreviews) {
  Document doc;
  auto story_frame = [&](Id story, std::string text) {
    Story s = story_new(story);
    s.text = std::move(text);
    doc.stories[story] = share(std::move(s));
    Item item = new_item(100 + story, 1, Shape::Rectangle, rect_path(Rect{0, 0, 1, 1}));
    TextFrame frame;
    frame.story = story;
    item.content = frame;
    return item;
  };
  auto shaped = [](Shape shape, Content content = Unassigned{}, std::string name = {}) {
    Item item = new_item(1, 1, shape, rect_path(Rect{0, 0, 1, 1}));
    item.content = std::move(content);
    item.name = std::move(name);
    return item;
  };
  struct Case {
    Item item;
    std::string label;
  };
  const std::string thirty = "abcdefghijklmnopqrstuvwxyzabcd";
  const std::vector<Case> cases = {
      {shaped(Shape::Oval, Unassigned{}, "Logo"), "Logo"},
      {shaped(Shape::Oval), "<ellipse>"},
      {shaped(Shape::Rectangle), "<rectangle>"},
      {shaped(Shape::Polygon), "<polygon>"},
      {shaped(Shape::GraphicLine), "<line>"},
      {shaped(Shape::Path), "<path>"},
      {shaped(Shape::Group), "<path>"},
      {shaped(Shape::Rectangle, Graphic{}), "<image>"},
      {shaped(Shape::Group, Group{}), "<group>"},
      {story_frame(1, "two   words"), "<two words>"},
      {story_frame(2, thirty + " more"), "<" + thirty.substr(0, 24) + "\u2026>"},
      {story_frame(3, ""), "<text frame>"},
      {story_frame(4, "\uE001  \uE00A \t"), "<text frame>"},
      {story_frame(5, "one two three four five six"), "<one two three four five\u2026>"},
      {story_frame(6,
                   "\u00e9t\u00e9\x01"
                   "caf\u00e9"),
       "<\u00e9t\u00e9 caf\u00e9>"},
      {[&] {
         Item item = shaped(Shape::Rectangle);
         TextFrame text;
         text.story = 99;  // no such story
         item.content = text;
         return item;
       }(),
       "<text frame>"},
  };
  for (const Case& c : cases) EXPECT_EQ(layer_object_label(doc, c.item), c.label);

  // The program's own names in the interface language; the stored names
  // stay as they are.
  const Item bleed = shaped(Shape::Rectangle, Unassigned{}, "Fond perdu");
  EXPECT_EQ(layer_object_label(doc, bleed), "Bleed");
  set_french_interface(true);
  EXPECT_EQ(layer_object_label(doc, bleed), "Fond perdu");
  EXPECT_EQ(layer_object_label(doc, story_frame(7, "")), "<bloc de texte>");
  EXPECT_EQ(layer_object_label(doc, shaped(Shape::Group, Group{})), "<groupe>");
  EXPECT_EQ(layer_object_label(doc, shaped(Shape::Path)), "<trac\u00e9>");
  EXPECT_EQ(layer_object_label(doc, shaped(Shape::Oval, Unassigned{}, "Layer 1")), "Calque 1");
  set_french_interface(false);
  struct Named {
    bool french;
    const char* stored;
    const char* shown;
  };
  const Named names[] = {{true, "Layer 1", "Calque 1"},      {true, "Layer 12", "Calque 12"},
                         {true, "Layer 1b", "Layer 1b"},     {true, "Layer ", "Layer "},
                         {true, "Fond perdu", "Fond perdu"}, {false, "Layer 1", "Layer 1"},
                         {false, "Fond perdu", "Bleed"},     {false, "Logo", "Logo"}};
  for (const Named& n : names) EXPECT_EQ(localize_default_name(n.french, n.stored), n.shown) << n.stored;
  EXPECT_EQ(localize_style_name("fr", "TOC Title"), "Titre de la table des mati\u00e8res");
  EXPECT_EQ(localize_style_name("fr", "TOC Level 2"), "Table des mati\u00e8res, niveau 2");
  EXPECT_EQ(localize_style_name("", "TOC Level 2"), "TOC Level 2");
  EXPECT_EQ(localize_style_name("fr", "TOC Level 2b"), "TOC Level 2b");
}

}  // namespace
}  // namespace pm
