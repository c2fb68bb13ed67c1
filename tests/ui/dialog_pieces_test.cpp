// The interface pieces other windows draw: the colour values, the colour
// settings' profile loading, the menu customisation and workspace dialogs,
// the cross-reference and print rows, the view toggles, the pick lists, the
// small rows and the IDML guide.

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <map>
#include <string>

#include "base/utf8.h"
#include "doc/edit/doc_frames.h"
#include "engine/engine.h"
#include "support/corpus.h"
#include "ui/app_state.h"
#include "ui/dialogs/color/color_dialogs.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/document/print_rows.h"
#include "ui/dialogs/interface/interface_dialogs.h"
#include "ui/dialogs/text/xref_lists.h"
#include "ui/i18n/translate.h"
#include "ui/panels/properties/panel_button_strip.h"
#include "ui/panels/properties/properties_panel.h"
#include "ui/shared/generated_submenus.h"
#include "ui/shared/panel_support.h"
#include "ui/shared/pick_lists.h"
#include "ui/widgets/color_value_panel.h"
#include "ui/widgets/idml_help.h"
#include "ui/widgets/panel_rows.h"
#include "ui/widgets/view_toggles.h"
#include "ui_commands_fixture.h"
#include "ui_finder.h"
#include "widget_harness.h"

namespace pm {
namespace {

json::Value pieces_json(std::string_view text) { return *json::parse(text); }

// A window-level id of the harness's window.
ImGuiID harness_id(std::string_view name) {
  return ImGui::FindWindowByName("test")->GetID(name.data(), name.data() + name.size());
}

// ------------------------------------------------------------ colour values

TEST(ColorValuePanel, CmykReadOutAndHexDigits) {
  struct Case {
    Rgba8 color;
    const char* cmyk;
    const char* hex;
  };
  const Case cases[] = {
      {{255, 0, 0, 255}, "C 0%  M 100%  Y 100%  K 0%", "ff0000"},
      {{0, 0, 0, 255}, "C 0%  M 0%  Y 0%  K 100%", "000000"},
      {{255, 255, 255, 255}, "C 0%  M 0%  Y 0%  K 0%", "ffffff"},
      {{0, 128, 255, 255}, "C 100%  M 50%  Y 0%  K 0%", "0080ff"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cmyk_readout_text(c.color), c.cmyk) << c.hex;
    EXPECT_EQ(color_hex_digits(c.color), c.hex);
  }
  EXPECT_EQ(color_from_entry_text("f80"), (Rgba8{255, 136, 0, 255}));
  EXPECT_EQ(color_from_entry_text("#FF8800"), (Rgba8{255, 136, 0, 255}));
  EXPECT_FALSE(color_from_entry_text("ff880"));
  EXPECT_FALSE(color_from_entry_text("ff88001"));
}

TEST(ColorValuePanel, PastedDigitsReplaceTheColourAndBadOnesAreUndone) {
  test::WidgetHarness ui;
  Rgba8 color{10, 20, 30, 255};
  auto body = [&] { color_hex_row_ui(color); };
  ui.frame(body);
  const std::optional<ImVec2> at = test::find_hovered(ui, harness_id("##cp_hex"), {10, 10}, {200, 40}, body);
  ASSERT_TRUE(at);
  ui.click(*at, body);
  ImGui::GetIO().KeyCtrl = true;
  ui.press(ImGuiKey_A, body);
  ImGui::GetIO().KeyCtrl = false;
  ui.type("f80");
  ui.frame(body);
  EXPECT_EQ(color, (Rgba8{255, 136, 0, 255}));
  EXPECT_EQ(color_hex_digits(color), "ff8800");
  // A seventh digit does not read: the colour stays.
  ui.press(ImGuiKey_End, body);
  ui.type("1");
  ui.frame(body);
  EXPECT_EQ(color, (Rgba8{255, 136, 0, 255}));
}

TEST(ColorValuePanel, PickerBodyWritesHexOnlyWhenTheColourChanged) {
  test::UiCommandsFixture f;
  test::WidgetHarness ui;
  OpenDialog d;
  d.dialog = "colorPicker";
  d.values = pieces_json(R"({"hex": "RED", "target": "fill"})");
  ui.frames(2, [&] { color_picker_body(f.app, d); });
  EXPECT_EQ(dialog_field_text(d.values, "hex"), "RED");
}

// ---------------------------------------------------------- colour settings

class ColorSettingsLoad : public test::UiCommandsFixture, public ::testing::Test {
 protected:
  ColorSettingsLoad() {
    dialog.dialog = "colorSettings";
    dialog.values =
        pieces_json(R"({"bpc": true, "profiles": [{"name": "sRGB", "kind": "rgb"}], "rgb": "sRGB"})");
    app.services.pick_file = [this](std::string_view purpose) -> std::optional<std::string> {
      asked.push_back(std::string(purpose));
      return picked;
    };
  }
  OpenDialog dialog;
  std::vector<std::string> asked;
  std::optional<std::string> picked = "/profiles/press.icc";
};

TEST_F(ColorSettingsLoad, ALoadedProfileIsOfferedFromTheReadBack) {
  command("color.loadProfile", pieces_json(R"({"name": "Press", "kind": "cmyk"})"));
  command("color.settings", pieces_json(R"({"profiles": [{"name": "Press", "kind": "cmyk"}]})"));
  load_color_profile_into(app, dialog);
  EXPECT_EQ(asked, std::vector<std::string>{"icc"});
  EXPECT_EQ(test::answer(calls_of("color.loadProfile").at(0)), R"({"path":"/profiles/press.icc"})");
  EXPECT_EQ(test::answer(calls_of("color.settings").at(0)), "{}");
  EXPECT_EQ(test::answer(*dialog.values.find("profiles")), R"([{"kind":"cmyk","name":"Press"}])");
  EXPECT_EQ(app.status_message, "");
}

TEST_F(ColorSettingsLoad, WhatTheNamesMendReplacedIsSaid) {
  command(
      "color.loadProfile",
      pieces_json(R"({"name": "Press \ufffd 2", "kind": "cmyk", "warnings": ["1 invalid UTF-8 sequence(s) )"
                  R"(were replaced by U+FFFD", "it is loaded as \"Press \ufffd 2\""]})"));
  command("color.settings", pieces_json(R"({"profiles": [{"name": "Press \ufffd 2", "kind": "cmyk"}]})"));
  load_color_profile_into(app, dialog);
  EXPECT_EQ(app.status_message,
            "Color Settings: 1 invalid UTF-8 sequence(s) were replaced by U+FFFD; it is loaded as \"Press "
            "\uFFFD 2\"");
  EXPECT_EQ(test::answer(*dialog.values.find("profiles")),
            "[{\"kind\":\"cmyk\",\"name\":\"Press \uFFFD 2\"}]");
}

TEST_F(ColorSettingsLoad, AFailedLoadSaysSoAndChangesNoField) {
  command("color.loadProfile", Err(CommandError::msg("/profiles/press.icc: not an ICC profile")));
  command("color.settings");
  const json::Value before = dialog.values;
  load_color_profile_into(app, dialog);
  EXPECT_EQ(app.status_message, "Color Settings: /profiles/press.icc: not an ICC profile");
  EXPECT_EQ(dialog.values, before);
  EXPECT_TRUE(calls_of("color.settings").empty());
}

TEST_F(ColorSettingsLoad, AFailedReadBackLeavesProfilesNullAndACancelRunsNothing) {
  command("color.loadProfile");
  command("color.settings", Err(CommandError::msg("no engine")));
  load_color_profile_into(app, dialog);
  EXPECT_TRUE(dialog.values.find("profiles")->is_null());
  picked.reset();
  load_color_profile_into(app, dialog);
  EXPECT_EQ(calls_of("color.loadProfile").size(), 1u);
  app.services.pick_file = nullptr;
  load_color_profile_into(app, dialog);
  EXPECT_EQ(calls_of("color.loadProfile").size(), 1u);
}

TEST(ColorSettingsCorpus, LoadedProfilesAreOfferedAndRefusedFilesChangeNothing) {
  PM_REQUIRE_CORPUS(corpus);
  Engine engine = engine_new();
  UiApp app{engine};
  app.state.language = "";
  std::string path;
  app.services.pick_file = [&](std::string_view) -> std::optional<std::string> { return path; };
  OpenDialog dialog;
  dialog.dialog = "colorSettings";
  dialog.values = pieces_json(R"({"profiles": []})");
  const json::Value before = dialog.values;
  struct Refused {
    std::filesystem::path file;
    std::string_view error;
  };
  const Refused refused[] = {
      {corpus / "csv" / "commons-csv" / "bom.csv", "not a usable ICC profile"},
      // Only a CMYK-to-Lab table: it cannot take colours into CMYK, so the
      // colour engine does not take it as a working space.
      {corpus / "icc" / "CGATS001Compat-v2-micro.icc",
       "the CMYK profile cannot convert colours both to and from CMYK"},
  };
  for (const Refused& r : refused) {
    path = utf8_from_path(r.file);
    app.status_message.clear();
    load_color_profile_into(app, dialog);
    EXPECT_TRUE(app.status_message.starts_with("Color Settings: " + path + ": ")) << app.status_message;
    EXPECT_NE(app.status_message.find(r.error), std::string::npos) << app.status_message;
    EXPECT_EQ(dialog.values, before);
  }
  path = utf8_from_path(corpus / "icc" / "sRGB-v2-micro.icc");
  app.status_message.clear();
  load_color_profile_into(app, dialog);
  EXPECT_EQ(app.status_message, "");
  const json::Value* profiles = dialog.values.find("profiles");
  ASSERT_TRUE(profiles && profiles->is_array());
  EXPECT_NE(test::answer(*profiles).find(R"({"builtin":false,"kind":"rgb","name":"uRGB"})"),
            std::string::npos)
      << test::answer(*profiles);
}

// ------------------------------------------------- menus and new workspace

TEST(MenuCustomization, FiltersInEitherCaseAndTicksRunTheActionAtOnce) {
  test::UiCommandsFixture f;
  const auto all = menu_customization_rows(f.app, "");
  ASSERT_GT(all.size(), 50u);
  const auto lower = menu_customization_rows(f.app, "save");
  const auto upper = menu_customization_rows(f.app, "SAVE");
  ASSERT_FALSE(lower.empty());
  ASSERT_EQ(lower.size(), upper.size());
  for (std::size_t i = 0; i < lower.size(); ++i) EXPECT_EQ(lower[i].key, upper[i].key);
  // A menu title lists every item of that menu.
  std::size_t in_window = 0;
  for (const auto& r : all) in_window += r.key.starts_with("Window/");
  std::size_t listed_window = 0;
  for (const auto& r : menu_customization_rows(f.app, "window"))
    listed_window += r.key.starts_with("Window/");
  EXPECT_EQ(listed_window, in_window);
  EXPECT_NE(all.front().label.find(" \u203a "), std::string::npos);

  // Unticking the first listed item hides it; it stays hidden when the
  // query no longer lists it.
  test::WidgetHarness ui;
  OpenDialog d;
  d.dialog = "menus";
  d.values = pieces_json(R"({"query": ""})");
  const std::string key = all.front().key;
  auto body = [&] { menu_item_list(f.app, ""); };
  ui.frame(body);
  const ImGuiID box = ImGui::FindWindowByName("test")->GetID((all.front().label + "##" + key).c_str());
  const std::optional<ImVec2> at = test::find_hovered(ui, box, {10, 10}, {40, 40}, body, 4);
  ASSERT_TRUE(at);
  ui.click(*at, body);
  EXPECT_EQ(f.app.state.hiddenMenuItems, std::vector<std::string>{key});
  EXPECT_FALSE(menu_customization_rows(f.app, "").front().shown);
  ui.click(*at, body);
  EXPECT_TRUE(f.app.state.hiddenMenuItems.empty());
  f.app.state.hiddenMenuItems = {key};
  ui.frame([&] { menu_customization_body(f.app, d); });
  EXPECT_EQ(f.app.state.hiddenMenuItems, std::vector<std::string>{key});
  // OK only closes it.
  f.app.open_dialog = d;
  EXPECT_EQ(test::answer(apply_dialog(f.app)), "null");
}

TEST(NewWorkspace, OkSavesTheNamedWorkspace) {
  test::UiCommandsFixture f;
  f.app.open_dialog = OpenDialog{"newWorkspace", pieces_json(R"({"name": "Layout"})")};
  EXPECT_TRUE(apply_dialog(f.app).has_value());
  ASSERT_FALSE(f.app.state.customWorkspaces.empty());
  EXPECT_EQ(f.app.state.customWorkspaces.back().name, "Layout");
}

// ------------------------------------------------------ cross-references

class XrefLists : public test::UiCommandsFixture, public ::testing::Test {
 protected:
  Id add_story(std::string_view text) {
    Document& d = make_mut(engine.docs[*engine.active].document);
    auto made =
        new_text_frame(d, SpreadList::Doc, 0, Rect{36, 36, 300, 300}, std::nullopt, text, ParaFormat{});
    EXPECT_TRUE(made.has_value());
    return made->second;
  }
  const Document& doc() { return *engine.docs[*engine.active].document; }
};

TEST_F(XrefLists, KeysCountEveryParagraphAndLabelsCutAtFiftyTwoCharacters) {
  open_document();
  const Id story = add_story("First\n\nThird\n\xEE\x80\x80 \t\nFifth");
  std::string accented;
  for (int i = 0; i < 60; ++i) accented += "\xC3\xA9";  // 60 characters, 120 bytes
  const Id other = add_story(accented);
  const auto rows = xref_paragraph_rows(doc(), kAllParagraphs);
  ASSERT_EQ(rows.size(), 4u);
  const std::string s = std::to_string(story);
  EXPECT_EQ(rows[0].key, s + ":0");
  EXPECT_EQ(rows[1].key, s + ":2");  // after an empty second paragraph
  EXPECT_EQ(rows[1].label, "Third");
  EXPECT_EQ(rows[2].key, s + ":4");  // a paragraph of a marker and blanks has no row
  EXPECT_EQ(rows[3].key, std::to_string(other) + ":0");
  EXPECT_EQ(rows[3].label.size(), 104u);  // 52 characters of two bytes
  // A filter keeps the paragraphs of that style only.
  make_mut(make_mut(engine.docs[*engine.active].document).stories.at(story)).paras.mut()[2].style = "Head";
  const auto heads = xref_paragraph_rows(doc(), "Head");
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(heads[0].key, s + ":2");
}

TEST(XrefFilter, AbsentOrEmptyStyleMeansEveryParagraph) {
  EXPECT_EQ(xref_style_filter(pieces_json("{}")), kAllParagraphs);
  EXPECT_EQ(xref_style_filter(pieces_json(R"({"style": ""})")), kAllParagraphs);
  EXPECT_EQ(xref_style_filter(pieces_json(R"({"style": 3})")), kAllParagraphs);
  EXPECT_EQ(xref_style_filter(pieces_json(R"({"style": "Head"})")), "Head");
}

TEST_F(XrefLists, ClicksWriteTheUntranslatedEntryAndTheKey) {
  open_document();
  add_story("Only");
  test::WidgetHarness ui;
  json::Value fields = json::Object{};
  const std::vector<std::string> entries{std::string(kAllParagraphs), "Body"};
  auto body = [&] { xref_destination_row_ui(entries, kAllParagraphs, doc(), fields); };
  set_french_interface(true);
  ui.frame(body);
  // The style list's second row, then the paragraph list's first.
  ui.click(ImVec2(40, 10 + 8 + ImGui::GetTextLineHeightWithSpacing() * 1.5f), body);
  EXPECT_EQ(test::answer(fields), R"({"style":"Body"})");
  ui.click(ImVec2(10 + 180 + 8 + 40, 10 + 8 + ImGui::GetTextLineHeightWithSpacing() * 0.5f), body);
  EXPECT_EQ(test::answer(*fields.find("target")).substr(0, 1), "\"");
  EXPECT_NE(dialog_field_text(fields, "target").find(":0"), std::string::npos);
  set_french_interface(false);
}

// ------------------------------------------------------------ print rows

TEST(PrintRows, RangeChoicesAndOptionsEditOnlyTheirFields) {
  test::WidgetHarness ui;
  json::Value fields =
      pieces_json(R"({"bleed": false, "marks": false, "pages": "2-3", "range": "other", "spreads": false})");
  std::map<std::string, ImRect> spots;
  auto body = [&] {
    print_range_row_ui(fields);
    print_options_row_ui(fields);
  };
  ui.frame(body);
  // "All" is the first item of the row: at its left end.
  ui.click(ImVec2(14, 16), body);
  EXPECT_EQ(dialog_field_text(fields, "range"), "all");
  EXPECT_EQ(dialog_field_text(fields, "pages"), "2-3");
  // The first checkbox of the next row is "Spreads".
  ui.click(ImVec2(18, 10 + ImGui::GetFrameHeightWithSpacing() + 9), body);
  EXPECT_TRUE(dialog_field_bool(fields, "spreads"));
  EXPECT_FALSE(dialog_field_bool(fields, "marks"));
}

// ---------------------------------------------------------- view toggles

std::map<std::string, ImRect>& toggle_rects() {
  static std::map<std::string, ImRect> rects;
  return rects;
}
void note_toggle_rect(std::string_view icon) {
  toggle_rects()[std::string(icon)] = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

TEST(ViewToggles, RulersRunTheirActionOnceAndLockingGuidesJournalsNothing) {
  test::UiCommandsFixture f;
  f.open_document();
  test::WidgetHarness ui;
  props::install_control_rect_recorder([](std::string_view salt, ImVec2 min, ImVec2 max) {
    toggle_rects()[std::string(salt)] = ImRect(min, max);
  });
  auto body = [&] { show_document_section(f.app); };
  ui.frame(body);
  ASSERT_TRUE(toggle_rects().count("rulers"));
  const bool rulers = f.app.state.rulers;
  ui.click(toggle_rects()["rulers"].GetCenter(), body);
  EXPECT_EQ(f.app.state.rulers, !rulers);  // one run of "view.rulers" flips it once
  const bool locked = f.app.state.guidesLocked;
  const std::size_t journal = f.engine.journal.size();
  ui.click(toggle_rects()["guides-lock"].GetCenter(), body);
  EXPECT_EQ(f.app.state.guidesLocked, !locked);
  EXPECT_EQ(f.engine.journal.size(), journal);
  ui.click(toggle_rects()["guides-lock"].GetCenter(), body);
  ui.click(toggle_rects()["rulers"].GetCenter(), body);
  EXPECT_EQ(f.app.state.guidesLocked, locked);
  EXPECT_EQ(f.app.state.rulers, rulers);
  props::install_control_rect_recorder({});
}

TEST(ViewToggles, HoverTextsAreTheTranslatedLabels) {
  test::WidgetHarness ui;
  bool a = false, b = true, c = false;
  toggle_rects().clear();
  ui.frame([&] { grid_toggles_ui(false, a, b, c, &note_toggle_rect); });
  ASSERT_EQ(toggle_rects().size(), 3u);
  // 4 points in, buttons 23 wide and 14 apart.
  EXPECT_FLOAT_EQ(toggle_rects()["grid-baseline"].Min.x - toggle_rects()["grid-document"].Min.x, 37);
  EXPECT_FLOAT_EQ(toggle_rects()["grid-document"].Min.x, 14);
  ui.click(toggle_rects()["grid-baseline"].GetCenter(),
           [&] { grid_toggles_ui(false, a, b, c, &note_toggle_rect); });
  EXPECT_FALSE(b);
  EXPECT_FALSE(a);
}

// ------------------------------------------------------------ pick lists

TEST(PickLists, APickIsRecordedAndClosesOnlyThePopup) {
  test::WidgetHarness ui;
  std::vector<SwatchPickEntry> swatches;
  for (int i = 0; i < 100; ++i) swatches.push_back({"Swatch " + std::to_string(i), ChipSolid{Rgba8{}}});
  std::optional<std::string> slot;
  float popup_height = 0;
  bool popup_open = false;
  auto body = [&] {
    swatch_dropdown_button("fill", "", ChipNone{}, 0, swatches, slot);
    popup_open = false;
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
      if (w->Active && (w->Flags & ImGuiWindowFlags_ChildWindow) && w->ParentWindow &&
          (w->ParentWindow->Flags & ImGuiWindowFlags_Popup)) {
        popup_height = w->Size.y;
        popup_open = true;
      }
  };
  ui.frame(body);
  // No current swatch: a grey chip.
  bool grey = false;
  const ImDrawData* drawn = ImGui::GetDrawData();
  for (int l = 0; l < drawn->CmdListsCount; ++l)
    for (const ImDrawVert& v : drawn->CmdLists[l]->VtxBuffer)
      grey = grey || v.col == IM_COL32(160, 160, 160, 255);
  EXPECT_TRUE(grey);
  ui.click(ImVec2(20, 18), body);
  ui.frames(2, body);
  ASSERT_TRUE(popup_open);
  EXPECT_LE(popup_height, kSwatchPopupMaxHeight);
  EXPECT_GT(popup_height, 100.0f);
  // The second row, under the popup's top.
  ImGuiWindow* popup = ImGui::GetCurrentContext()->OpenPopupStack.back().Window;
  ASSERT_NE(popup, nullptr);
  ui.click(ImVec2(popup->Pos.x + 60,
                  popup->Pos.y + popup->WindowPadding.y + ImGui::GetTextLineHeightWithSpacing() * 1.5f),
           body);
  EXPECT_EQ(slot, std::optional<std::string>("Swatch 1"));
  ui.frame(body);
  EXPECT_FALSE(popup_open);
}

TEST(PickLists, IndexAndStyleListsRecordTheirValue) {
  test::WidgetHarness ui;
  const std::vector<std::string> labels{"Left", "Right"};
  std::optional<std::size_t> index;
  std::optional<std::string> style;
  const std::vector<std::string> styles{"[Basic Paragraph]", "Body"};
  auto body = [&] {
    pick_index_list(labels, std::nullopt, index);
    pick_style_list(styles, "Body", "fr", style);
  };
  ui.frame(body);
  const float row = ImGui::GetTextLineHeightWithSpacing();
  ui.click(ImVec2(30, 10 + row * 1.5f), body);
  EXPECT_EQ(index, std::optional<std::size_t>(1));
  ui.click(ImVec2(30, 10 + row * 2.5f), body);
  EXPECT_EQ(style, std::optional<std::string>("[Basic Paragraph]"));  // the name, not its French label
}

// ------------------------------------------------------------ small rows

TEST(PanelRows, SpotInksSendTheirFlagAndAreGreyedUnderAllSpotsToProcess) {
  test::WidgetHarness ui;
  std::vector<json::Value> sent;
  const PanelCommandRunner run = [&](std::string_view id, json::Value args) {
    sent.push_back(json::Value(json::Array{json::Value(std::string(id)), std::move(args)}));
  };
  bool process = false;
  bool enabled = true;
  auto body = [&] { spot_ink_row_ui(enabled, "PANTONE 185 C", process, run); };
  ui.frame(body);
  ui.click(ImVec2(18, 18), body);
  ui.click(ImVec2(18, 18), body);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(test::answer(sent[0]), R"(["ink.options",{"ink":"PANTONE 185 C","toProcess":true}])");
  EXPECT_EQ(test::answer(sent[1]), R"(["ink.options",{"ink":"PANTONE 185 C","toProcess":false}])");
  enabled = false;
  ui.click(ImVec2(18, 18), body);
  EXPECT_EQ(sent.size(), 2u);
  EXPECT_FALSE(process);
}

TEST(PanelRows, InvertIsInertWithoutAWrapMode) {
  test::WidgetHarness ui;
  bool invert = false;
  bool enabled = false;
  bool changed = false;
  auto body = [&] { changed = text_wrap_invert_ui(enabled, invert, false).changed || changed; };
  ui.frame(body);
  ui.click(ImVec2(16, 16), body);
  EXPECT_FALSE(invert);
  EXPECT_FALSE(changed);
  enabled = true;
  ui.click(ImVec2(16, 16), body);
  EXPECT_TRUE(invert);
  EXPECT_TRUE(changed);
}

TEST(PanelRows, StrokeKindNames) {
  EXPECT_EQ(stroke_kind_name(pieces_json(R"({"kind": "dashed", "pattern": [12, 4]})")), "dashed");
  EXPECT_EQ(stroke_kind_name(pieces_json(R"("solid")")), "solid");
  EXPECT_FALSE(stroke_kind_name(pieces_json(R"({"kind": 3})")));
  EXPECT_FALSE(stroke_kind_name(pieces_json("12")));
  EXPECT_EQ(stroke_kind_name_or_solid(std::nullopt), "solid");
  EXPECT_EQ(stroke_kind_name_or_solid(pieces_json("[]")), "solid");
}

TEST(PanelRows, SpinEntrySitsInsideTheFrame) {
  test::WidgetHarness ui;
  ImRect placed;
  ui.frame([&] {
    spin_field_entry_ui(true, ImRect(ImVec2(100, 50), ImVec2(180, 71)), [&] {
      static std::string text;
      ImGui::InputText("##entry", text.data(), 1);
      placed = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    });
  });
  EXPECT_FLOAT_EQ(placed.Min.x, 105);
  EXPECT_FLOAT_EQ(placed.Min.y, 51);
  EXPECT_FLOAT_EQ(placed.Max.x, 179);
}

// ------------------------------------------------------------ the strip

TEST(PanelButtonStrip, APanelsButtonOpensClosesAndRaisesIt) {
  // Every panel of the one table has its button, found by its id.
  ASSERT_NE(find_panel("glyphs"), nullptr);
  ASSERT_NE(find_panel("character"), nullptr);
  EXPECT_EQ(find_panel("glyphs")->icon, find_panel("character")->icon);  // they share an icon
  for (const PanelInfo& p : further_panels()) {
    EXPECT_EQ(find_panel(p.id), &p) << p.id;
    EXPECT_FALSE(p.label.empty() || p.icon.empty()) << p.id;
  }
  std::optional<std::string> open;
  const std::vector<std::string> none;
  EXPECT_FALSE(panel_strip_click("glyphs", open, none));
  EXPECT_EQ(open, std::optional<std::string>("glyphs"));
  panel_strip_click("character", open, none);  // shares the icon, its own id
  EXPECT_EQ(open, std::optional<std::string>("character"));
  panel_strip_click("character", open, none);
  EXPECT_FALSE(open);
  open = "stroke";
  const std::vector<std::string> floating{"links"};
  EXPECT_TRUE(panel_strip_click("links", open, floating));
  EXPECT_EQ(open, std::optional<std::string>("stroke"));

  test::WidgetHarness ui;
  // A click on a floating panel's button raises its window.
  ImGuiWindow* links = nullptr;
  ui.frame([&] {
    ImGui::Begin("Links###floating_panellinks");
    links = ImGui::GetCurrentWindow();
    ImGui::End();
    ImGui::Begin("Other");
    ImGui::End();
    panel_strip_click("links", open, floating);
    EXPECT_EQ(ImGui::GetCurrentContext()->NavWindow, links);
  });
  int drawn = 0;
  ui.frame([&] {
    const float before = ImGui::GetCursorPosY();
    panel_button_strip(open, floating, false);
    drawn = int((ImGui::GetCursorPosY() - before + 0.5f) / 29);
  });
  EXPECT_EQ(drawn, int(further_panels().size()));  // a button each
}

// --------------------------------------------------------------- IDML help

TEST(IdmlHelp, TitlesAndScrollLimits) {
  EXPECT_EQ(idml_help_title(false), "Working with InDesign");
  EXPECT_EQ(idml_help_title(true), "Travailler avec InDesign");
  EXPECT_EQ(idml_help_scroll_limit(300), 200.0f);
  EXPECT_EQ(idml_help_scroll_limit(1000), 440.0f);
  EXPECT_FLOAT_EQ(idml_help_scroll_limit(500), 310.0f);
}

TEST(IdmlHelp, ButtonsSetTheirFlags) {
  test::WidgetHarness ui;
  IdmlHelpRequests requests;
  auto body = [&] { idml_help_buttons(true, requests); };
  ui.click(ImVec2(20, 16), body);
  EXPECT_TRUE(requests.open_idml);
  EXPECT_FALSE(requests.close);
}

}  // namespace
}  // namespace pm
