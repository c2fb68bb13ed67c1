// The bodies that work while the dialog is open: Keyboard Shortcuts
// (recording chords, conflicts, search), Find/Replace Font (counts and
// flagged lines), New Cross-Reference (anchor list, default format) and
// User Dictionary (Add and Remove), over a recording engine; and the
// InDesign notices and guide.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "base/json/writer.h"
#include "doc/document.h"
#include "doc/text/text_unicode.h"
#include "engine/engine.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/interface/about_credits.h"
#include "ui/dialogs/interface/keyboard_shortcuts.h"
#include "ui/dialogs/objects/object_dialogs.h"
#include "ui/dialogs/place/indesign_guide.h"
#include "ui/dialogs/small_confirmations.h"
#include "ui/dialogs/text/cross_reference.h"
#include "ui/dialogs/text/find_font.h"
#include "ui/dialogs/text/user_dictionary.h"
#include "ui/frame/central_area.h"
#include "ui/frame/flyout_scroll.h"
#include "ui/input/shortcuts.h"
#include "ui/lib/key_events.h"
#include "ui/panels/properties/arrowhead_row.h"
#include "ui/state/action_table.h"
#include "ui/widgets/font_search_row.h"
#include "ui_commands_fixture.h"
#include "ui_finder.h"
#include "widget_harness.h"

namespace pm {
namespace {

json::Value bodytest_parsed(const std::string& text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v ? *v : json::Value();
}

class ToolDialogsTest : public ::testing::Test, public test::UiCommandsFixture {
 protected:
  ToolDialogsTest() { sync_interface_language(app); }
  void french(bool on) {
    app.state.language = on ? "fr" : "";
    sync_interface_language(app);
  }
  // Draws the open dialog's body once and answers the text it showed.
  template <class Body>
  std::string shown(Body&& body) {
    std::string out;
    ui.frame([&] {
      ImGui::LogToBuffer();
      body();
      out = ImGui::GetCurrentContext()->LogBuffer.c_str();
      ImGui::LogFinish();
    });
    return out;
  }
  std::string shown_dialog() {
    return shown([&] {
      if (app.open_dialog) dialog_body_content(app, *app.open_dialog);
    });
  }
  // One frame of the open dialog's body with these key presses.
  void keys(std::vector<ui::KeyEvent> events) {
    ui::set_frame_key_events(ui.context(), std::move(events));
    ui.frame([&] { dialog_body_content(app, *app.open_dialog); });
    ui::set_frame_key_events(ui.context(), {});
  }
  std::string field(std::string_view key) { return dialog_field_text(app.open_dialog->values, key); }

  test::WidgetHarness ui;
};

ui::KeyEvent bodytest_key(ui::Key key, bool command = false, bool shift = false) {
  ui::KeyEvent e;
  e.key = key;
  e.modifiers.command = command;
  e.modifiers.ctrl = command;
  e.modifiers.shift = shift;
  return e;
}

TEST_F(ToolDialogsTest, KeyboardShortcutsRecordsChordsAndNamesConflicts) {
  command("file.close", json::Value(json::Object{}), "Cmd+W", "{}", "Close");
  open_ui_dialog(app, "keyboardShortcuts");
  ASSERT_TRUE(app.open_dialog);
  // Ctrl+W on "Zoom In": recorded as "Cmd+W", shown as "Ctrl+W", and
  // "Close" still has it.
  set_dialog_field(app.open_dialog->values, "recording", json::Value("view.zoomIn"));
  keys({bodytest_key(ui::Key::W, true)});
  EXPECT_EQ(app.state.shortcuts["view.zoomIn"], "Cmd+W");
  EXPECT_EQ(field("recording"), "");
  EXPECT_EQ(field("message"), "Also used by: file.close");
  std::string text = shown_dialog();
  EXPECT_NE(text.find("Ctrl+W"), std::string::npos);
  EXPECT_NE(text.find("Also used by: file.close"), std::string::npos);
  EXPECT_NE(text.find("Default"), std::string::npos);
  // Backspace alone: no shortcut, "—", and its "Default" button.
  set_dialog_field(app.open_dialog->values, "query", json::Value("zoom in"));
  set_dialog_field(app.open_dialog->values, "recording", json::Value("view.zoomIn"));
  EXPECT_NE(shown_dialog().find("Press keys"), std::string::npos);
  keys({bodytest_key(ui::Key::Backspace)});
  EXPECT_EQ(app.state.shortcuts["view.zoomIn"], "");
  EXPECT_EQ(field("message"), "");
  text = shown_dialog();
  EXPECT_NE(text.find("\u2014"), std::string::npos) << text;
  EXPECT_NE(text.find("Default"), std::string::npos);
  // Shift+Backspace is a chord of its own.
  set_dialog_field(app.open_dialog->values, "recording", json::Value("view.zoomIn"));
  keys({bodytest_key(ui::Key::Backspace, false, true)});
  EXPECT_EQ(app.state.shortcuts["view.zoomIn"], "Shift+Backspace");
  // Escape sets nothing and keeps the message.
  set_dialog_field(app.open_dialog->values, "message", json::Value("kept"));
  set_dialog_field(app.open_dialog->values, "recording", json::Value("view.zoomIn"));
  keys({bodytest_key(ui::Key::Escape)});
  EXPECT_EQ(app.state.shortcuts["view.zoomIn"], "Shift+Backspace");
  EXPECT_EQ(field("recording"), "");
  EXPECT_EQ(field("message"), "kept");
  // No key press: recording goes on.
  set_dialog_field(app.open_dialog->values, "recording", json::Value("view.zoomIn"));
  keys({});
  EXPECT_EQ(field("recording"), "view.zoomIn");
  // French: the message is French too.
  french(true);
  keys({bodytest_key(ui::Key::W, true)});
  EXPECT_EQ(field("message"), "\u00c9galement utilis\u00e9 par : file.close");
}

TEST_F(ToolDialogsTest, KeyboardShortcutsListAndSearch) {
  command("file.close", json::Value(json::Object{}), "Cmd+W", "{}", "Close");
  command("file.saveAs", json::Value(json::Object{}), "Cmd+Shift+S", "{}", "Save As\u2026");
  command("file.hidden", json::Value(json::Object{}), std::nullopt, "{}", "Hidden");
  const std::vector<ShortcutRow> all = shortcut_rows(app, "");
  EXPECT_EQ(all.size(), 2 + kUiActionCount);  // "file.hidden" has neither menu nor shortcut
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](const ShortcutRow& a, const ShortcutRow& b) {
    return unicode_lower(a.title) < unicode_lower(b.title);
  }));
  // In French the list follows the French titles: "Enregistrer sous"
  // before "Fermer", where English has "Close" before "Save As".
  auto at = [](const std::vector<ShortcutRow>& rows, std::string_view id) {
    return std::find_if(rows.begin(), rows.end(), [&](const ShortcutRow& r) { return r.id == id; }) -
           rows.begin();
  };
  EXPECT_LT(at(all, "file.close"), at(all, "file.saveAs"));
  french(true);
  const std::vector<ShortcutRow> fr = shortcut_rows(app, "");
  EXPECT_LT(at(fr, "file.saveAs"), at(fr, "file.close"));
  french(false);
  const std::vector<ShortcutRow> zoom = shortcut_rows(app, "ZOOM");
  ASSERT_FALSE(zoom.empty());
  for (const ShortcutRow& r : zoom)
    EXPECT_TRUE(unicode_lower(r.title + " " + r.id).find("zoom") != std::string::npos) << r.id;
  EXPECT_TRUE(
      std::any_of(zoom.begin(), zoom.end(), [](const ShortcutRow& r) { return r.id == "view.zoomIn"; }));
  // The stored English titles are searched, never the shown French ones.
  EXPECT_TRUE(shortcut_rows(app, "enregistrer").empty());
  // "Save As…" shows without its "…"; its hover text names id and menu.
  open_ui_dialog(app, "keyboardShortcuts");
  set_dialog_field(app.open_dialog->values, "query", json::Value("save as"));
  const std::string text = shown_dialog();
  EXPECT_NE(text.find("Save As"), std::string::npos);
  EXPECT_EQ(text.find("Save As\u2026"), std::string::npos);
  // After "Reset All to Defaults" no row keeps an override.
  app.state.shortcuts["file.close"] = "Cmd+K";
  EXPECT_TRUE(run_ui_command(app, "window.resetShortcuts", json::Value(json::Object{})).has_value());
  EXPECT_TRUE(app.state.shortcuts.empty());
}

TEST_F(ToolDialogsTest, FindFontCountsAndFlagsTheMissingFonts) {
  command("font.list", bodytest_parsed(R"([
      {"family": "Gone Sans", "style": "Regular", "missing": true},
      {"family": "DejaVu Sans", "style": "Heavy", "missing": false, "styleMissing": true},
      {"family": "DejaVu Sans", "style": "Book"}])"));
  command("font.replace");
  open_document();
  app.open_dialog = OpenDialog{"findFont", json::Object{}};
  std::string text = shown_dialog();
  EXPECT_NE(text.find("Fonts in Document: 3    Missing: 2"), std::string::npos) << text;
  EXPECT_NE(text.find("\u26a0 Gone Sans Regular"), std::string::npos);
  EXPECT_NE(text.find("\u26a0 DejaVu Sans Heavy"), std::string::npos);
  EXPECT_EQ(text.find("\u26a0 DejaVu Sans Book"), std::string::npos);
  EXPECT_NE(text.find("DejaVu Sans Book"), std::string::npos);
  // The list is read once.
  (void)shown_dialog();
  EXPECT_EQ(calls_of("font.list").size(), 1u);
  // French keeps the numbers in the French sentence.
  french(true);
  text = shown_dialog();
  EXPECT_EQ(text.find("Fonts in Document"), std::string::npos);
  EXPECT_NE(text.find("3"), std::string::npos);
  // A failing list shows 0 and 0.
  test::fake_answers()[0] = Err(CommandError::msg("no fonts"));
  french(false);
  app.open_dialog = OpenDialog{"findFont", json::Object{}};
  EXPECT_NE(shown_dialog().find("Fonts in Document: 0    Missing: 0"), std::string::npos);
  EXPECT_TRUE(app.open_dialog->values.find("_fonts")->is_null());
}

TEST_F(ToolDialogsTest, CrossReferenceAnchorModeAndDefaultFormat) {
  command("xref.insert");
  open_document();
  {
    Document doc = *engine.active_slot()->document;
    doc.xrefFormats = {{"Full Paragraph & Page Number", ""}, {"Page Number", ""}};
    engine.active_slot()->document = share(std::move(doc));
  }
  open_ui_dialog(app, "insertXref", bodytest_parsed(R"({"linkTo": "anchor"})"));
  const std::string text = shown_dialog();
  EXPECT_NE(text.find("No text anchors in this document."), std::string::npos) << text;
  EXPECT_EQ(field("format"), "Full Paragraph & Page Number");
  // OK without a destination keeps it open with the status line.
  EXPECT_FALSE(apply_dialog(app).has_value());
  ASSERT_TRUE(app.open_dialog);
  EXPECT_EQ(field("status"), "Choose a destination paragraph or text anchor.");
  EXPECT_TRUE(calls_of("xref.insert").empty());
  // The French line.
  french(true);
  EXPECT_NE(shown_dialog().find(std::string(localize_text(true, "No text anchors in this document."))),
            std::string::npos);
  // No document: nothing at all.
  app.engine.active = std::nullopt;
  EXPECT_EQ(shown([&] { cross_reference_body(app, *app.open_dialog); }), "");
}

TEST_F(ToolDialogsTest, UserDictionaryAddsTrimmedWordsAndRemoves) {
  command("hyphenation.list", bodytest_parsed(R"(["ex~am~ple", 3])"));
  command("hyphenation.addException");
  command("hyphenation.removeException");
  open_ui_dialog(app, "userDictionary");
  set_dialog_field(app.open_dialog->values, "word", json::Value("  hy~phen~ation  "));
  auto body = [&] { dialog_body_content(app, *app.open_dialog); };
  ImGuiID add = 0, remove = 0;
  ui.frame([&] {
    body();
    add = ImGui::GetID("###Add##ud_add");
  });
  const std::optional<ImVec2> at = test::find_hovered(ui, add, ImVec2(150, 10), ImVec2(500, 120), body, 8);
  ASSERT_TRUE(at);
  ui.click(*at, body);
  ASSERT_EQ(calls_of("hyphenation.addException").size(), 1u);
  EXPECT_EQ(json::to_compact(calls_of("hyphenation.addException")[0]), R"({"word":"hy~phen~ation"})");
  EXPECT_EQ(field("word"), "");
  // A blank word sends nothing.
  set_dialog_field(app.open_dialog->values, "word", json::Value("   "));
  ui.click(*at, body);
  EXPECT_EQ(calls_of("hyphenation.addException").size(), 1u);
  // A refused word stays, and the status bar says why.
  test::fake_answers()[1] = Err(CommandError::msg("bad word"));
  set_dialog_field(app.open_dialog->values, "word", json::Value("x~"));
  ui.click(*at, body);
  EXPECT_EQ(field("word"), "x~");
  EXPECT_EQ(app.status_message, "User Dictionary: bad word");
  // "Remove" beside the first word.
  ui.frame([&] {
    body();
    ImGui::BeginChild("ud_list");
    ImGui::PushID(0);
    remove = ImGui::GetID("###Remove##ud_remove");
    ImGui::PopID();
    ImGui::EndChild();
  });
  const std::optional<ImVec2> r = test::find_hovered(ui, remove, ImVec2(10, 60), ImVec2(400, 200), body, 6);
  ASSERT_TRUE(r);
  ui.click(*r, body);
  ASSERT_EQ(calls_of("hyphenation.removeException").size(), 1u);
  EXPECT_EQ(json::to_compact(calls_of("hyphenation.removeException")[0]), R"({"word":"ex~am~ple"})");
}

TEST_F(ToolDialogsTest, InDesignDocumentsAreExplainedAndTheGuideClosesOnEscape) {
  struct Name {
    const char* name;
    bool idml, indesign;
  };
  const Name names[] = {{"Book.IDML", true, false},     {".idml", true, false},
                        {"idml", false, false},         {"Poster.INDD", false, true},
                        {"Template.indt", false, true}, {"Book.indb", false, true},
                        {"notes.ind", false, false},    {".indd", false, true}};
  for (const Name& n : names) {
    EXPECT_EQ(is_idml_name(n.name), n.idml) << n.name;
    EXPECT_EQ(is_indesign_document_name(n.name), n.indesign) << n.name;
  }
  command("file.open");
  // Opening (as a drop does) an InDesign document opens nothing.
  EXPECT_TRUE(open_or_place_path(app, "open", "C:\\Work\\Poster.INDD").has_value());
  EXPECT_TRUE(calls_of("file.open").empty());
  EXPECT_TRUE(app.status_message.starts_with(
      "\u201cPoster.INDD\u201d is an InDesign document (.indd), a closed format"))
      << app.status_message;
  EXPECT_TRUE(app.indesign_guide_open);
  EXPECT_EQ(app.indesign_notice, app.status_message);
  french(true);
  explain_indesign_document(app, "/tmp/Poster.INDD");
  EXPECT_TRUE(app.status_message.starts_with("\u00ab Poster.INDD \u00bb est un document InDesign (.indd). "));
  // The guide shows the notice; Escape closes it and clears the notice.
  ui.frames(2, [&] { show_indesign_guide(app); });
  const ImGuiWindow* guide = ImGui::FindWindowByName("indesign-guide");
  ASSERT_NE(guide, nullptr);
  EXPECT_TRUE(guide->WasActive);
  ui.press(ImGuiKey_Escape, [&] { show_indesign_guide(app); });
  EXPECT_FALSE(app.indesign_guide_open);
  EXPECT_FALSE(app.indesign_notice);
  ui.frames(2, [&] { show_indesign_guide(app); });
  EXPECT_FALSE(guide->WasActive);
  // "help.indesign" with a notice that is not a text opens it without one.
  app.indesign_notice = "earlier";
  EXPECT_TRUE(run_ui_command(app, "help.indesign", bodytest_parsed(R"({"notice": 3})")).has_value());
  EXPECT_TRUE(app.indesign_guide_open);
  EXPECT_FALSE(app.indesign_notice);
  // The export message names the file.
  french(false);
  set_idml_exported_message(app, "/a/b\\Brochure.idml");
  EXPECT_EQ(app.status_message,
            "Brochure.idml exported for InDesign: in InDesign, File \u203a Open\u2026 this file, then save "
            "it as .indd.");
}

TEST_F(ToolDialogsTest, ArrowheadRowSendsTheEndAndTheName) {
  command("object.stroke");
  auto body = [&] {
    for (std::uint8_t a = 0; a < 12; ++a) {
      ImGui::PushID(a);
      arrowhead_menu_row(a, true, 2, IM_COL32_WHITE, app, "start");
      ImGui::PopID();
    }
  };
  ImGuiID id = 0;
  ui.frame([&] {
    body();
    ImGui::PushID(1);
    id = ImGui::GetID("###Simple - Wide##arrowstart1");
    ImGui::PopID();
  });
  const std::optional<ImVec2> at = test::find_hovered(ui, id, ImVec2(70, 10), ImVec2(200, 120), body, 4);
  ASSERT_TRUE(at);
  ui.click(*at, body);
  ui.click(*at, body);  // choosing it again sends it again
  ASSERT_EQ(calls_of("object.stroke").size(), 2u);
  EXPECT_EQ(json::to_compact(calls_of("object.stroke")[0]), R"({"start":"simpleWide"})");
}

TEST(DialogPieces, FlyoutHeightAndCreditsAndSortKeys) {
  struct Height {
    float area, max;
  };
  for (const Height& h : {Height{900, 680}, Height{221, 1}, Height{220, 0}, Height{100, 0}, Height{-50, 0}})
    EXPECT_EQ(frame::flyout_scroll_max_height(h.area), h.max) << h.area;
  EXPECT_EQ(frame::flyout_scroll_max_height(std::numeric_limits<float>::quiet_NaN()), 0);

  EXPECT_EQ(grouped_thousands(0), "0");
  EXPECT_EQ(grouped_thousands(999), "999");
  EXPECT_EQ(grouped_thousands(1000), "1,000");
  EXPECT_EQ(grouped_thousands(12345678), "12,345,678");
  const ModelCredit credit{"Co", "M", "1", 147, 1234, 0};
  EXPECT_EQ(model_credit_cells(credit, 0).share, "50.0%");
  EXPECT_EQ(model_credit_cells(credit, 294).share, "50.0%");
  EXPECT_EQ(model_credit_cells(credit, 1470).share, "10.0%");
  EXPECT_EQ(model_credit_cells(credit, 0).lines, "+1,234 / \u22120");
  EXPECT_EQ(model_credit_cells(credit, 0).commits, "147");
  EXPECT_TRUE(credits_sort_ascending(0));
  EXPECT_FALSE(credits_sort_ascending(2));
  EXPECT_TRUE(credits_sort_ascending(9));
  EXPECT_EQ(credits_sort_label(0), "Name (A\u2013Z)");
}

TEST(DialogPieces, FontMenuSearchRowTogglesFavourites) {
  test::WidgetHarness ui;
  std::string search = "Deja";
  bool favourites = false;
  std::string language;
  auto body = [&] { font_menu_search_row(search, favourites, language); };
  ImGuiID id = 0;
  ui.frame([&] {
    body();
    id = ImGui::GetID("###Favorites##font_menu_favourites");
  });
  const std::optional<ImVec2> at = test::find_hovered(ui, id, ImVec2(200, 10), ImVec2(400, 30), body, 4);
  ASSERT_TRUE(at);
  ui.click(*at, body);
  EXPECT_TRUE(favourites);
  ui.click(*at, body);
  EXPECT_FALSE(favourites);
  EXPECT_EQ(search, "Deja");
}

}  // namespace
}  // namespace pm

namespace pm {
namespace {

// Clicks the selectable with this label (as the toolkit ids it) among the
// rows `body` draws.
template <class Body>
bool bodytest_click_row(test::WidgetHarness& ui, std::string_view label, Body&& body,
                        ImVec2 to = {400, 200}) {
  ImGuiID id = 0;
  ui.frame([&] {
    body();
    id = ImGui::GetID(("###" + std::string(label)).c_str());
  });
  const std::optional<ImVec2> at = test::find_hovered(ui, id, ImVec2(12, 10), to, body, 5);
  if (!at) return false;
  ui.click(*at, body);
  return true;
}

TEST(DialogLists, ImportMappingRowsAndChoices) {
  test::WidgetHarness ui;
  json::Value fields = bodytest_parsed(R"({"map": {"Head": "Title", "Body": 3}})");
  const std::vector<std::string> document{"Title", "Text"};
  auto list_for = [&](std::string imported) {
    return [&, imported] {
      std::string current;
      const json::Value* to = fields.find("map")->find(imported);
      if (to && to->is_string()) current = to->as_string();
      style_mapping_list(current, fields, imported, document);
    };
  };
  // "(import)" unmaps "Head"; the number of "Body" is replaced by a name.
  ASSERT_TRUE(bodytest_click_row(ui, "(import)##imp_none", list_for("Head")));
  EXPECT_EQ(json::to_compact(fields), R"({"map":{"Body":3}})");
  ASSERT_TRUE(bodytest_click_row(ui, "Text##imp1", list_for("Body")));
  EXPECT_EQ(json::to_compact(fields), R"({"map":{"Body":"Text"}})");
  // A map that is not an object ignores clicks.
  fields = bodytest_parsed(R"({"map": "odd"})");
  auto odd = [&] { style_mapping_list("", fields, "Head", document); };
  ASSERT_TRUE(bodytest_click_row(ui, "Title##imp0", odd));
  EXPECT_EQ(json::to_compact(fields), R"({"map":"odd"})");
  EXPECT_EQ(imported_style_names(bodytest_parsed(R"({"styles": ["A", 2, "B"]})")),
            (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(imported_style_names(bodytest_parsed(R"({"styles": "A"})")).empty());
}

TEST(DialogLists, FittingAlignAndChoiceLists) {
  test::WidgetHarness ui;
  OpenDialog dialog{"fittingOptions", bodytest_parsed(R"({"align": "2", "fitting": "odd"})")};
  EXPECT_EQ(align_index(dialog), 2);
  EXPECT_EQ(fitting_label("odd"), "None");
  EXPECT_EQ(align_index(OpenDialog{"fittingOptions", json::Object{}}), 4);
  EXPECT_EQ(align_index(OpenDialog{"fittingOptions", bodytest_parsed(R"({"align": "-3"})")}), 0);
  // Clicking the bottom-right cell stores 8.
  auto grid = [&] { align_grid(align_index(dialog), dialog); };
  ui.frame(grid);
  ui.click(ImVec2(12 + 2 * 16 + 7, 10 + 2 * 16 + 7), grid);
  EXPECT_EQ(json::to_compact(*dialog.values.find("align")), "8");
  // A list click stores the value.
  auto list = [&] { fitting_list(false, dialog_field_text(dialog.values, "fitting"), dialog); };
  ASSERT_TRUE(bodytest_click_row(ui, "Center Content##fitting4", list));
  EXPECT_EQ(dialog_field_text(dialog.values, "fitting"), "centerContent");
  // The "(unchanged)" line stores the empty text; a swatch named "(any)" is
  // itself.
  const std::vector<std::string> swatches{"(any)", "Red"};
  dialog.values = bodytest_parsed(R"({"objChangeFill": "Red"})");
  auto fills = [&] {
    swatch_choice_list(false, dialog_field_text(dialog.values, "objChangeFill"), dialog, "objChangeFill",
                       "(unchanged)", swatches);
  };
  ASSERT_TRUE(bodytest_click_row(ui, "(unchanged)##objChangeFillempty", fills));
  EXPECT_EQ(json::to_compact(dialog.values), R"({"objChangeFill":""})");
  ASSERT_TRUE(bodytest_click_row(ui, "(any)##objChangeFill0", fills));
  EXPECT_EQ(json::to_compact(dialog.values), R"x({"objChangeFill":"(any)"})x");
}

}  // namespace
}  // namespace pm

namespace pm {
namespace {

class SecondWindowViewTest : public ::testing::Test, public test::UiCommandsFixture {};

// Each window keeps its own view of a document: the second one starts where
// the main one is and then goes its own way.
TEST_F(SecondWindowViewTest, ZoomingTheSecondWindowLeavesTheMainView) {
  frame::ensure_second_pane_view(app);
  EXPECT_TRUE(app.canvas_views.empty());  // no document, no view
  open_document(3);
  app.canvas_rect = ScreenRect{0, 0, 800, 600};
  CanvasViewRecord& main = *active_canvas_view_or_new(app);
  main.x = 40;
  main.zoom = 1.5;
  const CanvasViewRecord main_before = main;
  app.second_window = true;
  switch_canvas_pane(app, 1);
  frame::ensure_second_pane_view(app);
  CanvasViewRecord* second = active_canvas_view(app);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->x, 40);
  EXPECT_EQ(second->zoom, 1.5);
  set_zoom(app, 3);
  EXPECT_EQ(active_canvas_view(app)->zoom, 3);
  switch_canvas_pane(app, 0);
  EXPECT_EQ(*active_canvas_view(app), main_before);
  // The reverse, and the second view is seeded only once.
  set_zoom(app, 0.25);
  switch_canvas_pane(app, 1);
  frame::ensure_second_pane_view(app);
  EXPECT_EQ(active_canvas_view(app)->zoom, 3);
}

}  // namespace
}  // namespace pm
