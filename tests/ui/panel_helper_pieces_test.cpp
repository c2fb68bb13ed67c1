// The shared panel pieces against a recording command table: the font and
// paragraph-style drop-downs, the star, the panel flyout's header, the style
// header, new-style button and style row menus, and the swatch, page and
// Quick Apply pick lists.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

#include "base/strings.h"
#include "doc/document.h"
#include "engine/engine.h"
#include "fonts/font_lists.h"
#include "panel_probe.h"
#include "popup_probe.h"
#include "ui/app_state.h"
#include "ui/canvas/canvas_view.h"
#include "ui/frame/panel_flyout.h"
#include "ui/menus/quick_apply.h"
#include "ui/shared/font_dropdowns.h"
#include "ui/shared/font_family_list.h"
#include "ui/shared/page_sizes.h"
#include "ui/shared/panel_helpers.h"
#include "ui/shared/panel_support.h"
#include "ui/shared/pickers.h"
#include "ui/shared/style_pieces.h"
#include "ui_commands_fixture.h"
#include "widget_harness.h"

namespace pm {
namespace {

using test::toolkit_label;

class PanelPiecesTest : public test::UiCommandsFixture, public ::testing::Test {
 protected:
  std::string only_call(std::string_view id) const {
    const auto calls = calls_of(id);
    return calls.size() == 1 ? test::answer(calls[0]) : "calls: " + std::to_string(calls.size());
  }
  // Clicks the drop-down face `salt` (showing `label`, when its id carries
  // it) drawn by `body` in the test window.
  template <class Body>
  bool open_dropdown(std::string_view salt, Body&& body, std::optional<std::string> label = std::nullopt) {
    ui.frames(2, body);
    const ImGuiID face =
        label ? test::probe_id({std::string(salt), *label}) : test::probe_id({std::string(salt)});
    if (!test::click_widget(ui, face, body)) return false;
    ui.frames(2, body);  // the popup has its size from the second frame
    return test::top_popup_window() != nullptr;
  }
  test::WidgetHarness ui;
};

// ------------------------------------------------------------ font lists

TEST_F(PanelPiecesTest, FamilyListSeparatesGroupsAndShowsNativeNames) {
  const std::vector<FontFamilyEntry> entries{{"Alpha Sans", std::nullopt, 0},
                                             {"Mincho X", std::string("明朝 X"), 0},
                                             {"Zeta Arabic", std::nullopt, 3}};
  std::optional<std::string> clicked;
  auto body = [&] {
    if (auto c = font_family_list_ui(app, entries, "Mincho X")) clicked = c;
  };
  test::ShownTexts shown;
  ui.frames(2, body);
  // The display name is the native one unless names are shown in English.
  EXPECT_TRUE(shown.has("明朝 X"));
  ASSERT_TRUE(test::click_widget(ui, test::probe_id({1, toolkit_label("明朝 X")}), body));
  EXPECT_EQ(clicked, std::optional<std::string>("Mincho X"));  // the catalogue name
  app.engine.prefs.showFontNamesInEnglish = true;
  shown.clear();
  ui.frames(1, body);
  EXPECT_FALSE(shown.has("明朝 X"));
  EXPECT_TRUE(shown.has("Mincho X"));
  EXPECT_EQ(font_family_display_name(entries[1], false), "明朝 X");
  EXPECT_EQ(font_family_display_name(entries[1], true), "Mincho X");
}

TEST_F(PanelPiecesTest, FamilyEntriesAreSortedByGroupThenName) {
  const std::vector<FontFamilyEntry> entries = *font_family_entries(app);
  for (std::size_t i = 1; i < entries.size(); ++i) {
    const auto key = [](const FontFamilyEntry& e) {
      return std::pair(e.script_class, to_lower_ascii(font_family_display_name(e, false)));
    };
    EXPECT_LE(key(entries[i - 1]), key(entries[i])) << entries[i].family;
  }
}

// A long drop-down list (the control bar's fonts) opens inside the window:
// below its face, 360 points at most and less when the room there is
// short, or above it near the bottom edge.
TEST_F(PanelPiecesTest, ALongDropDownListOpensInsideTheWindow) {
  struct Case {
    float window_height;
    float face_y;
  };
  for (const Case c : {Case{600, 30}, Case{600, 520}, Case{300, 100}, Case{450, 60}}) {
    SCOPED_TRACE(std::to_string(c.window_height) + " " + std::to_string(c.face_y));
    ImGui::GetIO().DisplaySize = ImVec2(800, c.window_height);
    bool open = true;
    auto body = [&] {
      ImGui::SetCursorScreenPos(ImVec2(20, c.face_y));
      const ui::Response face = props::dropdown_face("long_list", "Fonts", 150);
      if (!props::popup_below("long_list", std::exchange(open, false), face, 150)) return;
      for (int i = 0; i < 80; ++i) ui::selectable(cat("Family ", i), false);
      ImGui::EndPopup();
    };
    ui.frames(3, body);
    test::expect_long_list_inside_window(c.window_height, 360);
    ImGui::ClosePopupsOverWindow(nullptr, false);
    ui.frames(1, [] {});
  }
  ImGui::GetIO().DisplaySize = ImVec2(800, 600);
}

TEST_F(PanelPiecesTest, TheStyleSentWithANewFamily) {
  struct Case {
    std::vector<std::string> styles;
    const char* sent;
  };
  const Case cases[] = {
      {{"Bold", "Regular", "Italic"}, "Regular"},
      {{"Book", "Bold"}, "Book"},  // no "Regular": the style of its weight, never "Regular"
      // A family listing a lighter style first: Regular text stays regular.
      {{"ExtraLight", "Book", "Condensed", "Bold", "Condensed Bold", "Oblique", "Bold Oblique"}, "Book"},
      {{"Thin", "Light", "Normal", "Black"}, "Normal"},
      {{"Light Italic", "Italic", "Light"}, "Light"},
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(style_for_family_change(c.styles), c.sent);
  // Bold text stays bold in the new family when it has the style, or the
  // weight or slant of it.
  struct Kept {
    std::vector<std::string> styles;
    const char* current;
    const char* sent;
  };
  const Kept kept[] = {
      {{"Regular", "Bold", "Italic", "Bold Italic"}, "Bold", "Bold"},
      {{"Regular", "Bold", "Italic", "Bold Italic"}, "Bold Italic", "Bold Italic"},
      {{"Regular", "Bold"}, "Bold Italic", "Bold"},
      {{"Regular", "Italic"}, "Bold Italic", "Italic"},
      {{"Regular", "Italic"}, "Black", "Regular"},
      // A style the family lacks: Regular where it has one, the nearest
      // weight only where it has none.
      {{"Light", "Regular", "Black"}, "Bold", "Regular"},
      {{"Light", "Regular", "Black"}, "Bold Italic", "Regular"},
      {{"Thin", "Regular", "Heavy"}, "ExtraLight", "Regular"},
      {{"Book", "Heavy"}, "Bold", "Heavy"},  // the nearest weight
      // Slope, then width, then weight.
      {{"ExtraLight", "Book", "Condensed", "Bold", "Condensed Bold", "Oblique", "Bold Oblique"},
       "Semibold Italic",
       "Bold Oblique"},
      {{"ExtraLight", "Book", "Condensed", "Bold", "Condensed Bold"}, "Condensed Medium", "Condensed"},
      {{"ExtraLight", "Book", "Bold", "Oblique"}, "Condensed Bold", "Bold"},
  };
  for (const Kept& c : kept) EXPECT_EQ(style_for_family_change(c.styles, c.current), c.sent) << c.current;
}

TEST_F(PanelPiecesTest, ChoosingAFamilySendsItWithItsStyleAndKeepsTheSearch) {
  command("type.char");
  command("prefs.set");
  open_document();
  const std::vector<FontFamilyEntry> entries = *font_family_entries(app);
  if (entries.empty()) GTEST_SKIP() << "no fonts installed";
  auto body = [&] { font_family_dropdown(app, "", 180); };
  test::ShownTexts shown;
  ui.frames(2, body);
  EXPECT_TRUE(shown.has("\u2014"));  // no current family
  ASSERT_TRUE(open_dropdown("font_family", body, "\u2014"));
  ImGuiWindow* popup = test::top_popup_window();
  ASSERT_TRUE(popup);
  // The family menu's rows are keyed by family under the popup.
  const ImGuiID row = ImHashStr("row", 0, ImHashStr(entries[0].family.c_str(), 0, popup->ID));
  const std::optional<ImVec2> at =
      test::find_hovered(ui, row, ImVec2(popup->Pos.x + 120, popup->Pos.y + 20),
                         ImVec2(popup->Pos.x + 120, popup->Pos.y + 200), body, 3);
  ASSERT_TRUE(at);
  ui.click(*at, body);
  const std::vector<std::string> styles = family_styles(active_font_set(app), entries[0].family);
  json::Value want =
      test::obj({{"attrs", test::obj({{"fontFamily", json::Value(entries[0].family)},
                                      {"fontStyle", json::Value(style_for_family_change(styles))}})}});
  EXPECT_EQ(only_call("type.char"), test::answer(want));
  EXPECT_TRUE(calls_of("prefs.set").empty());  // the favourites did not change
  EXPECT_FALSE(test::top_popup_window());
}

TEST_F(PanelPiecesTest, StyleDropDownShowsADashAndSendsTheStyle) {
  command("type.char");
  open_document();
  const std::vector<FontFamilyEntry> entries = *font_family_entries(app);
  std::string family, style;
  for (const FontFamilyEntry& e : entries)
    if (const auto styles = family_styles(active_font_set(app), e.family); styles.size() >= 2) {
      family = e.family;
      style = styles[1];
      break;
    }
  if (family.empty()) GTEST_SKIP() << "no family with two styles installed";
  auto body = [&] { font_style_dropdown(app, family, "", 120); };
  test::ShownTexts shown;
  ASSERT_TRUE(open_dropdown("font_style", body, "\u2014"));
  EXPECT_TRUE(shown.has("\u2014"));
  const std::optional<ImVec2> at =
      test::find_in_window(ui, test::top_popup_window(),
                           test::id_in_window(test::top_popup_window(), {1, toolkit_label(style)}), body);
  ASSERT_TRUE(at);
  ui.click(*at, body);
  EXPECT_EQ(only_call("type.char"),
            test::answer(test::obj({{"attrs", test::obj({{"fontStyle", json::Value(style)}})}})));
}

TEST_F(PanelPiecesTest, ParagraphStyleDropDownNeverClearsOverrides) {
  command("style.paragraph.apply");
  open_document();
  {
    Document& d = make_mut(engine.docs[0].document);
    Styles styles = *d.styles;
    ParagraphStyle body_style;
    body_style.name = "Body";
    styles.paragraph.push_back(body_style);
    d.styles = share(std::move(styles));
  }
  std::vector<std::string> names;
  for (const ParagraphStyle& s : engine.docs[0].document->styles->paragraph) names.push_back(s.name);
  const auto body_index = int(std::find(names.begin(), names.end(), "Body") - names.begin());
  app.french = true;
  set_french_interface(true);
  auto body = [&] { paragraph_style_dropdown(app, "[No Paragraph Style]", true, 160); };
  test::ShownTexts shown;
  ASSERT_TRUE(open_dropdown("para_style", body, "[Aucun style de paragraphe]+"));
  EXPECT_TRUE(
      shown.has("[Aucun style de paragraphe]+"));  // the built-in name localised, then the overrides mark
  const std::optional<ImVec2> at = test::find_in_window(
      ui, test::top_popup_window(),
      test::id_in_window(test::top_popup_window(), {body_index, toolkit_label("Body")}), body);
  ASSERT_TRUE(at);
  ui.click(*at, body);
  EXPECT_EQ(only_call("style.paragraph.apply"), R"({"clearOverrides":false,"name":"Body"})");
}

// ------------------------------------------------------------------ star

TEST_F(PanelPiecesTest, StarVerticesAlternateClockwiseFromTheTop) {
  const std::array<ImVec2, 10> v = star_vertices(50, 50, 10);
  EXPECT_NEAR(v[0].x, 50, 1e-4);
  EXPECT_NEAR(v[0].y, 40, 1e-4);                                 // straight above, outer
  EXPECT_GT(v[1].x, 50);                                         // clockwise: the next one to the right
  EXPECT_NEAR(std::hypot(v[1].x - 50, v[1].y - 50), 4.2, 1e-4);  // inner radius 0.42 r
  EXPECT_NEAR(v[5].y, 50 + 4.2, 1e-4);                           // the inner vertex straight below
  for (std::size_t i = 0; i < 10; i += 2) EXPECT_NEAR(std::hypot(v[i].x - 50, v[i].y - 50), 10, 1e-4);
}

TEST_F(PanelPiecesTest, StarPaintsNothingOutlinedInTransparentBlack) {
  struct Case {
    bool filled;
    ImU32 color;
    bool paints;
  };
  const Case cases[] = {{false, 0, false},
                        {false, IM_COL32(154, 163, 165, 255), true},
                        {true, IM_COL32(255, 0, 186, 255), true}};
  for (const Case& c : cases) {
    int added = -1;
    ui.frame([&] {
      ImDrawList& list = *ImGui::GetWindowDrawList();
      const int before = list.VtxBuffer.Size;
      paint_star(list, 100, 100, 6.5f, c.filled, c.color);
      added = list.VtxBuffer.Size - before;
    });
    EXPECT_EQ(added > 0, c.paints) << c.filled << " " << c.color;
  }
}

// ---------------------------------------------------------------- flyout

class PanelFlyoutTest : public PanelPiecesTest {
 protected:
  PanelFlyoutTest() {
    open_document();
    app.state.openPanel = "swatches";
  }
  std::function<void()> flyout_body() {
    return [this] {
      PanelFlyoutInputs in;
      in.screen_min = ImVec2(0, 0);
      in.screen_max = ImGui::GetIO().DisplaySize;
      in.position = ImGui::GetCursorScreenPos();
      in.header_color = IM_COL32(30, 30, 30, 255);
      in.title_color = IM_COL32(230, 230, 230, 255);
      in.button_color = IM_COL32(200, 200, 200, 255);
      in.title = "Swatches";
      in.open = &open;
      in.app = &app;
      in.panel_id = "swatches";
      show_panel_flyout(in);
    };
  }
  // Presses on the header at `from`, moves by `by`, releases.
  void drag_header(ImVec2 from, ImVec2 by) {
    auto body = flyout_body();
    ui.move_to(from);
    ui.frame(body);
    ui.mouse_down(true);
    ui.frame(body);
    ui.move_to(ImVec2(from.x + by.x, from.y + by.y));
    ui.frame(body);
    ui.mouse_down(false);
    ui.frame(body);
  }
  bool open = true;
};

TEST_F(PanelFlyoutTest, TheCloseButtonClearsTheOpenFlag) {
  auto body = flyout_body();
  ui.frames(2, body);
  // The flyout starts at (10, 10): the close button spans 244–262 across, 14–32 down.
  ui.click(ImVec2(253, 23), body);
  EXPECT_FALSE(open);
  EXPECT_TRUE(app.state.floating.empty());
}

TEST_F(PanelFlyoutTest, TheFloatButtonFloatsThePanelBesideTheFlyout) {
  auto body = flyout_body();
  ui.frames(2, body);
  ui.click(ImVec2(231, 23), body);  // 222–240 across
  ASSERT_EQ(app.state.floating.size(), 1u);
  EXPECT_EQ(app.state.floating[0], (FloatingPanel{"swatches", 10 - 30, 10 + 30}));
  EXPECT_FALSE(app.state.openPanel);
  EXPECT_FALSE(open);
}

TEST_F(PanelFlyoutTest, OnlyAHeaderDragOfMoreThan24PointsTearsItOff) {
  ui.frames(2, flyout_body());
  drag_header(ImVec2(60, 20), ImVec2(24, 0));
  EXPECT_TRUE(app.state.floating.empty());
  EXPECT_TRUE(open);
  drag_header(ImVec2(60, 20), ImVec2(25, 0));
  ASSERT_EQ(app.state.floating.size(), 1u);
  EXPECT_EQ(app.state.floating[0], (FloatingPanel{"swatches", 85 - 20, 20 - 10}));
}

TEST_F(PanelFlyoutTest, HeightLimitAndFloatPositions) {
  EXPECT_EQ(panel_flyout_max_height(900, 120), 768);
  EXPECT_EQ(panel_flyout_max_height(150, 120), 80);
  const ImVec2 click = panel_flyout_float_position(ImVec2(500, 120), ImVec2(600, 130), false);
  EXPECT_EQ(click.x, 470);
  EXPECT_EQ(click.y, 150);
  const ImVec2 no_pointer = panel_flyout_float_position(ImVec2(500, 120), std::nullopt, true);
  EXPECT_EQ(no_pointer.x, 480);
  EXPECT_EQ(no_pointer.y, 110);
}

// ----------------------------------------------------------- style pieces

TEST_F(PanelPiecesTest, StyleHeaderButtons) {
  app.french = false;  // the English interface
  for (const char* id : {"style.paragraph.create", "style.character.create", "style.paragraph.apply"})
    command(id);
  struct Case {
    TextStyleKind kind;
    const char* current;
    const char* icon;
    const char* id;  // the command expected, or empty for none
    const char* args;
  };
  const Case cases[] = {
      {TextStyleKind::paragraph, "Body", "style-clear", "style.paragraph.apply",
       R"({"clearOverrides":true,"name":"Body"})"},
      {TextStyleKind::paragraph, "", "style-clear", "", ""},
      {TextStyleKind::character, "Emphasis", "style-clear", "", ""},
      {TextStyleKind::paragraph, "", "style-new", "style.paragraph.create", "{}"},
      {TextStyleKind::character, "", "style-new", "style.character.create", "{}"},
  };
  for (const Case& c : cases) {
    test::fake_calls().clear();
    test::WidgetHarness fresh;
    auto body = [&] { style_header_buttons(app, c.kind, c.current); };
    fresh.frames(2, body);
    ASSERT_TRUE(test::click_widget(fresh, test::probe_id({c.icon}), body)) << c.icon;
    if (*c.id == 0)
      EXPECT_TRUE(test::fake_calls().empty()) << c.icon << " " << c.current;
    else
      EXPECT_EQ(only_call(c.id), c.args) << c.icon;
  }
  test::WidgetHarness fresh;
  auto body = [&] { style_header_buttons(app, TextStyleKind::character, ""); };
  fresh.frames(2, body);
  ASSERT_TRUE(test::click_widget(fresh, test::probe_id({"style-load"}), body));
  EXPECT_EQ(app.state.openPanel, std::optional<std::string>("characterStyles"));
}

TEST_F(PanelPiecesTest, NewStyleFromSelectionAlwaysProposesStyleOne) {
  app.french = false;  // the English interface
  command("style.paragraph.create");
  command("style.character.create");
  for (TextStyleKind kind : {TextStyleKind::paragraph, TextStyleKind::character}) {
    test::WidgetHarness fresh;
    auto body = [&] { new_style_from_selection_button(app, kind); };
    fresh.frames(2, body);
    ASSERT_TRUE(test::click_widget(fresh, test::probe_id({"plus"}), body));
    ASSERT_TRUE(test::click_widget(fresh, test::probe_id({"plus"}), body));
  }
  EXPECT_EQ(
      calls_of("style.paragraph.create"),
      (std::vector<json::Value>(2, *json::parse(R"({"fromSelection":true,"name":"Paragraph Style 1"})"))));
  EXPECT_EQ(
      calls_of("style.character.create"),
      (std::vector<json::Value>(2, *json::parse(R"({"fromSelection":true,"name":"Character Style 1"})"))));
}

// The proposed names are the same in both interfaces: a style's name is the
// user's text, never translated.
TEST_F(PanelPiecesTest, NewStylesKeepTheirNamesInTheFrenchInterface) {
  command("style.paragraph.create");
  app.french = true;
  test::WidgetHarness fresh;
  auto body = [&] { new_style_from_selection_button(app, TextStyleKind::paragraph); };
  fresh.frames(2, body);
  ASSERT_TRUE(test::click_widget(fresh, test::probe_id({"plus"}), body));
  EXPECT_EQ(calls_of("style.paragraph.create"),
            (std::vector<json::Value>{*json::parse(R"({"fromSelection":true,"name":"Paragraph Style 1"})")}));
}

TEST_F(PanelPiecesTest, StyleRowMenuEntries) {
  for (const char* id : {"style.paragraph.apply", "style.character.apply", "style.breakLink"}) command(id);
  const std::vector<std::string> groups{"Heads"};
  {
    app.french = true;
    set_french_interface(true);
    test::ShownTexts shown;
    test::PopupProbe menu(ui, [&] {
      style_row_context_menu(app, "[No Paragraph Style]", "[No Paragraph Style]", true, std::nullopt, groups);
    });
    menu.draw();
    const std::string label = "Appliquer \"[Aucun style de paragraphe]\"";
    EXPECT_TRUE(shown.has(label));
    EXPECT_FALSE(shown.has("Déplacer vers le groupe"));
    EXPECT_FALSE(shown.has("Rompre le lien avec le style"));
    ASSERT_TRUE(menu.click({toolkit_label(label)}));
    EXPECT_EQ(only_call("style.paragraph.apply"), R"({"name":"[No Paragraph Style]"})");
    app.french = false;
    set_french_interface(false);
  }
  test::WidgetHarness fresh;
  test::ShownTexts shown;
  test::PopupProbe menu(
      fresh, [&] { style_row_context_menu(app, "Heads/Title", "Title", false, "Heads/Title", groups); });
  menu.draw();
  EXPECT_EQ(shown.order_of({"Apply \"Title\"", "Break Link to Style", "Move to Group"}),
            (std::vector<std::string>{"Apply \"Title\"", "Break Link to Style", "Move to Group"}));
  ASSERT_TRUE(menu.click({toolkit_label("Break Link to Style")}));
  EXPECT_EQ(only_call("style.breakLink"), R"({"kind":"character"})");
  EXPECT_FALSE(menu.open());
}

TEST_F(PanelPiecesTest, MoveToGroupLeavesOutTheStylesOwnGroup) {
  command("style.group");
  const std::vector<std::string> groups{"Heads", "Body", "Notes"};
  {
    test::ShownTexts shown;
    test::PopupProbe menu(ui,
                          [&] { style_group_menu(app, "Heads/Title", TextStyleKind::paragraph, groups); });
    menu.draw();
    EXPECT_TRUE(shown.has("[No Group]"));
    EXPECT_FALSE(shown.has("Heads"));
    EXPECT_TRUE(shown.has("Body"));
    EXPECT_TRUE(shown.has("Notes"));
    ASSERT_TRUE(menu.click({toolkit_label("[No Group]")}));
    EXPECT_EQ(only_call("style.group"), R"({"group":"","kind":"paragraph","names":["Heads/Title"]})");
  }
  test::WidgetHarness fresh;
  test::ShownTexts shown;
  test::PopupProbe menu(fresh, [&] { style_group_menu(app, "Plain", TextStyleKind::character, groups); });
  menu.draw();
  EXPECT_FALSE(shown.has("[No Group]"));
  ASSERT_TRUE(menu.click({2, toolkit_label("Notes")}));
  EXPECT_EQ(test::answer(calls_of("style.group").back()),
            R"({"group":"Notes","kind":"character","names":["Plain"]})");
}

TEST_F(PanelPiecesTest, ANewGroupIsSentTrimmedOnEnterAndEachKindKeepsItsText) {
  command("style.group");
  const std::vector<std::string> groups;
  ImGuiContext& ctx = ui.context();
  auto kept = [&](const char* kind) {
    return ui::memory_get_temp_string(ctx, ui::ahash_str_seeded(ui::global_id("new_style_group"), kind))
        .value_or("?");
  };
  auto type_in = [&](test::PopupProbe& menu, std::string_view text) {
    const std::optional<ImVec2> at = menu.find({"##new_style_group"});
    ASSERT_TRUE(at);
    ui.click(*at, menu.frame_body());
    ui.type(text);
    ui.frame(menu.frame_body());
  };
  test::PopupProbe paragraph(ui, [&] { style_group_menu(app, "Body", TextStyleKind::paragraph, groups); });
  paragraph.draw();
  type_in(paragraph, "   ");
  ui.press(ImGuiKey_Enter, paragraph.frame_body());
  EXPECT_TRUE(calls_of("style.group").empty());  // blank: nothing sent
  EXPECT_EQ(kept("paragraph"), "   ");
  EXPECT_TRUE(paragraph.open());

  test::WidgetHarness other;
  test::PopupProbe character(other, [&] { style_group_menu(app, "Em", TextStyleKind::character, groups); });
  character.draw();
  // The character menu starts empty; the paragraph one kept its spaces.
  EXPECT_EQ(ui::memory_get_temp_string(other.context(),
                                       ui::ahash_str_seeded(ui::global_id("new_style_group"), "character"))
                .value_or(""),
            "");

  type_in(paragraph, "Sidebars ");
  ui.press(ImGuiKey_Enter, paragraph.frame_body());
  EXPECT_EQ(only_call("style.group"), R"({"group":"Sidebars","kind":"paragraph","names":["Body"]})");
  EXPECT_EQ(kept("paragraph"), "");
  EXPECT_FALSE(paragraph.open());
}

// ------------------------------------------------------------ pick lists

TEST_F(PanelPiecesTest, SwatchPickerPicksByNameNotByChip) {
  open_document();
  const Document& doc = *engine.docs[0].document;
  std::optional<std::string> chosen;
  test::PopupProbe menu(ui, [&] { show_swatch_picker_list(doc, "[Black]", chosen); });
  menu.draw();
  const ImGuiWindow* popup = test::top_popup_window();
  ASSERT_TRUE(popup);
  EXPECT_GE(popup->Size.x, 200);
  // The chip sits left of the name: clicking it picks nothing.
  const std::optional<ImVec2> name = menu.find({2, toolkit_label("[Paper]")}, true);
  ASSERT_TRUE(name);
  ui.click(ImVec2(popup->Pos.x + 16, name->y), menu.frame_body());
  EXPECT_FALSE(chosen);
  EXPECT_TRUE(menu.open());
  ui.click(*name, menu.frame_body());
  EXPECT_EQ(chosen, std::optional<std::string>("[Paper]"));
  EXPECT_FALSE(menu.open());

  Document empty = doc;
  empty.swatches.clear();
  std::optional<std::string> none;
  test::WidgetHarness fresh;
  test::PopupProbe list(fresh, [&] { show_swatch_picker_list(empty, "", none); });
  list.draw(3);
  EXPECT_TRUE(list.open());
  EXPECT_FALSE(none);
}

TEST_F(PanelPiecesTest, PageListShowsSectionLabelsAndJumps) {
  NewDocumentOptions o;
  o.pages = 3;
  Document doc = document_new(o);
  Section s;
  s.start = 0;
  s.startNumber = 5;
  doc.sections = {s};
  add_document(engine, doc_slot_new(std::move(doc)));
  app.canvas_rect = ScreenRect{0, 0, 800, 600};
  test::ShownTexts shown;
  test::PopupProbe list(ui, [&] { show_page_jump_list(app, 3); });
  list.draw();
  EXPECT_EQ(shown.order_of({"5", "6", "7"}), (std::vector<std::string>{"5", "6", "7"}));
  ASSERT_TRUE(list.click({2, toolkit_label("7")}, true));
  EXPECT_FALSE(list.open());
  EXPECT_EQ(canvas::visible_page(app), std::optional<std::size_t>(2));
}

TEST_F(PanelPiecesTest, QuickApplyEnterPicksTheFirstEntry) {
  std::vector<QuickApplyEntry> entries(2);
  entries[0] = {"Body", "style.paragraph.apply", std::nullopt, test::obj({{"name", json::Value("Body")}}),
                "Paragraph Style"};
  entries[1] = {"Undo", "edit.undo", std::string("Cmd+Z"), json::Object{}, ""};
  std::optional<QuickApplyChoice> pick;
  auto body = [&] { show_quick_apply_results(entries, pick); };
  ui.frames(2, body);
  ui.move_to(ImVec2(100, 10 + 22 + 11));  // resting on the second entry
  ui.press(ImGuiKey_Enter, body);
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->command_id, "style.paragraph.apply");
  EXPECT_EQ(test::answer(pick->arguments), R"({"name":"Body"})");

  std::optional<QuickApplyChoice> nothing;
  const std::vector<QuickApplyEntry> none;
  ui.press(ImGuiKey_Enter, [&] { show_quick_apply_results(none, nothing); });
  EXPECT_FALSE(nothing);
}

// ---------------------------------------------------- formatting drop-downs

TEST_F(PanelPiecesTest, FormattingMenusSendTheirRowsArguments) {
  command("type.char");
  command("object.stroke");
  command("object.cornerOptions");
  struct Case {
    std::function<void(UiApp&)> menu;
    const char* entry;
    const char* id;
    const char* args;
  };
  const Case cases[] = {
      {[](UiApp& a) { kerning_menu(a, "20"); }, "0", "type.char", R"({"attrs":{"kerning":{"kind":"none"}}})"},
      {[](UiApp& a) { kerning_menu(a, "Metrics"); }, "Optical", "type.char",
       R"({"attrs":{"kerning":{"kind":"optical"}}})"},
      // Dashed again re-sends the fixed pattern.
      {[](UiApp& a) { stroke_type_menu(a, "dashed"); }, "Dashed", "object.stroke",
       R"({"type":{"kind":"dashed","pattern":[12.0,4.0]}})"},
      {[](UiApp& a) { stroke_type_menu(a, "solid"); }, "Thick - Thin", "object.stroke",
       R"({"type":{"kind":"thickThin"}})"},
      {[](UiApp& a) { corner_shape_menu(a, 0, 0); }, "Rounded", "object.cornerOptions",
       R"({"shape":"rounded","size":12.0})"},
      {[](UiApp& a) { corner_shape_menu(a, 1, 6); }, "Inverse Rounded", "object.cornerOptions",
       R"({"shape":"inverseRounded","size":6.0})"},
  };
  for (const Case& c : cases) {
    test::fake_calls().clear();
    test::WidgetHarness fresh;
    test::PopupProbe menu(fresh, [&] { c.menu(app); });
    menu.draw();
    ASSERT_TRUE(menu.click({toolkit_label(c.entry)})) << c.entry;
    EXPECT_EQ(only_call(c.id), c.args) << c.entry;
    EXPECT_FALSE(menu.open()) << c.entry;
  }
}

TEST_F(PanelPiecesTest, PageSizePresetsMatchEitherWayAndPickPortrait) {
  struct Case {
    double w, h;
    const char* name;
  };
  const Case cases[] = {
      {792, 612, "Letter"}, {612.5, 792.5, "Letter"}, {613, 792, "Custom"}, {841.89, 595.276, "A4"}};
  for (const Case& c : cases) EXPECT_EQ(page_size_preset_name(c.w, c.h), c.name) << c.w << " × " << c.h;
  std::optional<std::pair<double, double>> picked;
  test::PopupProbe menu(ui, [&] {
    if (auto p = page_size_menu(841.89, 595.276)) picked = p;
  });
  menu.draw();
  ASSERT_TRUE(menu.click({toolkit_label("A4")}));
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->first, 595.276);
  EXPECT_EQ(picked->second, 841.89);
  EXPECT_FALSE(menu.open());
}

TEST_F(PanelPiecesTest, TheUnderlineColourPickerSendsItsKey) {
  command("type.char");
  open_document();
  auto body = [&] { char_color_picker(app, "ulc", std::nullopt, "underline"); };
  ASSERT_TRUE(open_dropdown("ulc", body));
  ImGuiWindow* popup = test::top_popup_window();
  const std::optional<ImVec2> at = test::find_in_window(
      ui, popup, test::id_in_window(test::first_child_window(popup), {3, toolkit_label("[Black]")}), body);
  ASSERT_TRUE(at);
  ui.click(*at, body);
  EXPECT_EQ(only_call("type.char"), R"({"attrs":{"underlineColor":"[Black]"}})");
}

// "Set" alone is a verb in French ("Définir"); a stylistic set is a "Jeu".
TEST_F(PanelPiecesTest, StylisticSetLabelsInBothLanguages) {
  for (const bool french : {false, true}) {
    app.french = french;
    set_french_interface(french);
    test::WidgetHarness fresh;
    test::ShownTexts shown;
    const std::vector<std::string> features{"ss03"};
    test::PopupProbe menu(fresh, [&] { stylistic_sets_menu(app, features); });
    menu.draw();
    EXPECT_TRUE(shown.has(french ? "Jeu 20" : "Set 20")) << french;
    EXPECT_FALSE(shown.has("Définir 3"));
  }
}

// With the engine's own commands: the second "… Style 1" is numbered on.
TEST_F(PanelPiecesTest, TwoNewStylesFromTheSelectionGetTwoNames) {
  app.french = false;  // the English interface
  open_document();
  auto body = [&] { new_style_from_selection_button(app, TextStyleKind::paragraph); };
  ui.frames(2, body);
  ASSERT_TRUE(test::click_widget(ui, test::probe_id({"plus"}), body));
  ASSERT_TRUE(test::click_widget(ui, test::probe_id({"plus"}), body));
  std::vector<std::string> names;
  for (const ParagraphStyle& p : engine.docs[0].document->styles->paragraph) names.push_back(p.name);
  EXPECT_NE(std::find(names.begin(), names.end(), "Paragraph Style 1"), names.end()) << app.status_message;
  EXPECT_NE(std::find(names.begin(), names.end(), "Paragraph Style 1 2"), names.end()) << app.status_message;
}

}  // namespace
}  // namespace pm
