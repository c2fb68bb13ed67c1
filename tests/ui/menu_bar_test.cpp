#include "ui/menus/menu_bar.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <set>

#include "doc/document.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/selection.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "ui/app_state.h"
#include "ui/export/export_flows.h"
#include "ui/i18n/translate.h"
#include "ui/input/shortcuts.h"
#include "ui/menus/menu_states.h"
#include "ui_test_context.h"

namespace pm {
namespace {

class MenuBarTest : public ::testing::Test {
 protected:
  void TearDown() override { set_french_interface(false); }

  void open_document() {
    NewDocumentOptions o;
    o.pages = 2;
    add_document(engine, doc_slot_new(document_new(o)));
  }
  MenuRows rows_of(std::string_view title) {
    for (const Menu& m : menu_trees())  // what the menu bar shows
      if (m.title == title) return menu_rows(app, m.items, m.title);
    ADD_FAILURE() << "no menu " << title;
    return {};
  }
  static const MenuRow* find(const MenuRows& rows, std::string_view id) {
    for (const MenuRow& r : rows.rows)
      if (r.id == id) return &r;
    return nullptr;
  }
  static const MenuRow* find_text(const std::vector<MenuRow>& rows, std::string_view text) {
    for (const MenuRow& r : rows)
      if (r.text == text) return &r;
    return nullptr;
  }

  Engine engine = engine_new();
  UiApp app{engine};
};

TEST_F(MenuBarTest, FrenchAndEnglishLabels) {
  app.state.language = "fr";
  MenuRows file = rows_of("File");
  EXPECT_EQ(find(file, "app.exportPdf")->text, "Exporter en PDF…");
  EXPECT_EQ(find(file, "app.saveDialog")->text, "Enregistrer sous…");
  EXPECT_EQ(menu_text(app, "Help"), "Aide");
  app.state.language = "";
  EXPECT_EQ(rows_of("File").rows.size(), file.rows.size());
  EXPECT_EQ(find(rows_of("File"), "app.exportPdf")->text, "Export PDF…");
  EXPECT_EQ(menu_text(app, "Help"), "Help");
}

TEST_F(MenuBarTest, ShortcutsShowInDisplayForm) {
  MenuRows file = rows_of("File");
  EXPECT_EQ(find(file, "app.saveDialog")->shortcut, "Shift+Ctrl+S");
  EXPECT_EQ(find(file, "app.save")->shortcut, "Ctrl+S");
  EXPECT_EQ(find(file, "app.exportPdf")->shortcut, "");
  app.state.shortcuts["app.save"] = "";
  app.state.shortcuts["app.exportPdf"] = "Cmd+Alt+Shift+P";
  file = rows_of("File");
  EXPECT_EQ(find(file, "app.save")->shortcut, "");
  EXPECT_EQ(find(file, "app.exportPdf")->shortcut, "Alt+Shift+Ctrl+P");
}

TEST_F(MenuBarTest, HiddenItemsStayHiddenInFrench) {
  app.state.hiddenMenuItems = {"File/Export PDF…", "Edit/Spelling/Dynamic Spelling"};
  for (std::string language : {"fr", ""}) {
    app.state.language = language;
    MenuRows file = rows_of("File");
    EXPECT_EQ(find(file, "app.exportPdf"), nullptr) << language;
    EXPECT_EQ(file.hidden, 1u);
    MenuRows edit = rows_of("Edit");
    EXPECT_EQ(edit.hidden, 0u);  // the hidden item is the submenu's own
    const MenuRow* spelling = find_text(edit.rows, menu_text(app, "Spelling"));
    ASSERT_NE(spelling, nullptr);
    EXPECT_EQ(spelling->hidden, 1u);
  }
  app.state.showFullMenus = true;
  MenuRows file = rows_of("File");
  EXPECT_NE(find(file, "app.exportPdf"), nullptr);
  EXPECT_EQ(file.hidden, 0u);
}

TEST_F(MenuBarTest, WithoutADocumentTheDocumentMenusAreDisabled) {
  struct Case {
    std::string_view id;
    bool without;
    bool with;
  };
  const Case cases[] = {
      {"app.save", true, true},
      {"app.openDialog", true, true},
      {"window.taskBar", true, true},
      {"view.rulers", false, true},
      {"view.zoomIn", false, true},
      {"help.about", false, true},
      {"edit.dynamicSpelling", false, true},
      // The edition's tools; the image import makes a document itself.
      {"app.quickToc", false, true},
      {"app.importImages", true, true},
      {"app.tocDialog", false, true},
      {"app.bleedDialog", false, true},
      {"app.exportFolded", false, true},
      {"app.editOriginal", false, false},
      {"edit.undo", false, false},  // nothing to undo yet
      {"file.close", false, true},
      {"changes.track", false, true},
      // Its form asks for the link.
      {"hyperlink.create", false, true},
      // Known to nothing here: nothing refuses it.
      {"no.such.command", true, true},
  };
  for (const Case& c : cases) EXPECT_EQ(menu_item_enabled(app, c.id), c.without) << c.id;
  open_document();
  for (const Case& c : cases) EXPECT_EQ(menu_item_enabled(app, c.id), c.with) << c.id;
}

// Clear, as Copy, is greyed until something is selected: a caret alone
// clears nothing.
TEST_F(MenuBarTest, ClearIsGreyedWithNothingSelected) {
  EXPECT_FALSE(menu_item_enabled(app, "edit.clear"));
  open_document();
  Selection& selection = engine.active_slot()->selection;
  struct Case {
    const char* what;
    bool text, range, items;
  };
  const Case cases[] = {{"nothing", false, false, false},
                        {"a caret", true, false, false},
                        {"a text range", true, true, false},
                        {"an item", false, false, true}};
  for (const Case& c : cases) {
    selection = Selection{};
    if (c.text) selection.text = TextSelection{std::nullopt, TextRef{}, 0, c.range ? 2u : 0u};
    if (c.items) selection.items = {Id{7}};
    const bool selected = c.range || c.items;
    EXPECT_EQ(menu_item_enabled(app, "edit.clear"), selected) << c.what;
    EXPECT_EQ(menu_item_enabled(app, "edit.copy"), selected) << c.what;
  }
}

TEST_F(MenuBarTest, EntriesWhoseDialogsAreDrawnAreReady) {
  open_document();
  struct Case {
    std::string_view menu, id, reason;
  };
  app.state.showFullMenus = true;
  app.state.language = "";
  // Every dialog is drawn by the host, so its entry is ready.
  const Case ready[] = {{"File", "app.newDocumentDialog", ""}, {"File", "layout.documentSetup", ""},
                        {"Edit", "app.preferences", ""},       {"Edit", "app.findChange", ""},
                        {"File", "app.exportPdf", ""},         {"File", "app.exportText", ""},
                        {"File", "app.exportIdml", ""},        {"File", "app.templates", ""},
                        {"File", "app.exportFolded", ""},      {"File", "app.bleedDialog", ""},
                        {"File", "app.importImageFolder", ""}};
  for (const Case& c : ready) {
    SCOPED_TRACE(std::string(c.id));
    const MenuRows rows = rows_of(c.menu);
    const MenuRow* row = find(rows, c.id);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->enabled);
    EXPECT_EQ(row->reason, "");
  }
}

// The exports listed as not built must really refuse: a row left behind
// after its writer lands would hide a working export.
TEST_F(MenuBarTest, ExportsListedAsUnbuiltRefuseWhenRun) {
  open_document();
  for (std::string_view id : unbuilt_export_commands())
    EXPECT_FALSE(run_command(engine, id, json::Object{}).has_value()) << id;
}

TEST_F(MenuBarTest, UnregisteredEntriesAreShownDisabled) {
  app.state.language = "";
  open_document();
  // An entry naming a command this build does not register.
  MenuItem missing;
  missing.kind = MenuItem::Kind::Command;
  missing.id = "kestrova.notInThisBuild";
  missing.label = missing.id;
  MenuRows rows = menu_rows(app, {missing}, "Layout");
  ASSERT_EQ(rows.rows.size(), 1u);
  EXPECT_EQ(rows.rows[0].text, "kestrova.notInThisBuild");
  EXPECT_FALSE(rows.rows[0].enabled);
  // The edition's image-table update, registered, shows its title.
  MenuRows layout = rows_of("Layout");
  const MenuRow* built = find(layout, "kestrova.updateImageToc");
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->text, "Update Image Table");
  EXPECT_TRUE(built->enabled);
  MenuRows type = rows_of("Type");
  // A registered entry shows its title.
  const MenuRow* changes = find_text(type.rows, "Track Changes");
  ASSERT_NE(changes, nullptr);
  ASSERT_GE(changes->children.size(), 2u);
  EXPECT_EQ(changes->children[1].id, "changes.acceptAll");
  EXPECT_EQ(changes->children[1].text, "Accept All Changes");
}

TEST_F(MenuBarTest, CheckMarks) {
  app.state.language = "";
  struct Case {
    std::string_view id;
    json::Value args;
    CheckState state;
  };
  json::Object fr, en, light, dark, working, paper, angle0, angle90;
  fr.insert_or_assign("lang", json::Value("fr"));
  en.insert_or_assign("lang", json::Value(""));
  light.insert_or_assign("brightness", json::Value("light"));
  dark.insert_or_assign("brightness", json::Value("dark"));
  working.insert_or_assign("target", json::Value("workingCmyk"));
  paper.insert_or_assign("simulatePaper", json::Value("toggle"));
  angle0.insert_or_assign("angle", json::Value(0));
  angle90.insert_or_assign("angle", json::Value(90));
  app.state.brightness = Brightness::Light;
  app.state.rulers = true;
  app.state.guides = false;
  app.state.displayQuality = DisplayQuality::Typical;
  const Case cases[] = {
      {"view.rulers", json::Value(), CheckState::Checked},
      {"view.guides", json::Value(), CheckState::Unchecked},
      {"view.typicalDisplay", json::Value(), CheckState::Checked},
      {"view.fastDisplay", json::Value(), CheckState::Unchecked},
      {"app.language", json::Value(en), CheckState::Checked},
      {"app.language", json::Value(fr), CheckState::Unchecked},
      {"window.brightness", json::Value(light), CheckState::Checked},
      {"window.brightness", json::Value(dark), CheckState::Unchecked},
      {"window.brightness", json::Value(), CheckState::Unchecked},
      {"view.proofSetup", json::Value(working), CheckState::Checked},
      {"view.proofSetup", json::Value(paper), CheckState::Unchecked},
      {"view.proofSetup", json::Value(json::Object{}), CheckState::NotToggle},
      {"view.rotateSpread", json::Value(angle0), CheckState::Unchecked},  // no document
      {"view.rotateSpread", json::Value(angle90), CheckState::NotToggle},
      {"changes.track", json::Value(), CheckState::Unchecked},
      {"app.save", json::Value(), CheckState::NotToggle},
      {"no.such", json::Value(), CheckState::NotToggle},
  };
  for (const Case& c : cases)
    EXPECT_EQ(menu_item_check_state(app, c.id, c.args), c.state) << c.id << " " << json::to_compact(c.args);
  open_document();
  EXPECT_EQ(menu_item_check_state(app, "view.rotateSpread", json::Value(angle0)), CheckState::Checked);

  MenuRows view = rows_of("View");
  EXPECT_EQ(find(view, "view.rulers")->text, "✓ Show/Hide Rulers");
  EXPECT_EQ(find(view, "view.zoomIn")->text, "Zoom In");
  app.state.rulers = false;  // the trees are kept; the state is read anew
  EXPECT_EQ(find(rows_of("View"), "view.rulers")->text, "   Show/Hide Rulers");
}

// Home's start screen over a document: no shortcut and no menu entry
// changes the document out of sight (Ctrl+X and Ctrl+V cut and pasted its
// frames, Ctrl+Z undid); what opens or makes a document still acts.
TEST_F(MenuBarTest, NothingActsOnTheDocumentUnderTheStartScreen) {
  app.state.language = "";
  open_document();
  DocSlot& slot = engine.docs.back();
  json::Object frame;
  frame.emplace("rect",
                json::Array{json::Value(40.0), json::Value(40.0), json::Value(200.0), json::Value(120.0)});
  ASSERT_TRUE(run_command(engine, "frame.create", json::Value(frame)).has_value());
  ASSERT_TRUE(run_command(engine, "frame.create", json::Value(std::move(frame))).has_value());
  ASSERT_TRUE(run_command(engine, "edit.selectAll", json::Object{}).has_value());
  ASSERT_TRUE(run_command(engine, "edit.copy", json::Object{}).has_value());
  app.home_over = slot.uid;  // as the Home button leaves it
  ASSERT_TRUE(start_screen_shown(app));
  const Shared<Document> before = slot.document;
  const Selection selection = slot.selection;
  const std::size_t undo = slot.undo.size();
  const std::string_view ids[] = {"edit.selectAll",   "edit.cut",          "edit.copy",
                                  "edit.paste",       "edit.pasteInPlace", "edit.pasteWithoutFormatting",
                                  "edit.undo",        "edit.redo",         "edit.duplicate",
                                  "edit.deselectAll", "object.group",      "app.placeDialog",
                                  "app.findChange",   "app.palette",       "view.zoomIn"};
  const auto shortcuts = shortcut_table(app);
  for (std::string_view id : ids) {
    SCOPED_TRACE(std::string(id));
    const auto it =
        std::find_if(shortcuts.begin(), shortcuts.end(), [&](const auto& s) { return s.first == id; });
    ASSERT_NE(it, shortcuts.end());
    const std::optional<KeyShortcut> key = parse_shortcut(it->second);
    ASSERT_TRUE(key);
    ui::KeyEvent press;
    press.key = key->key;
    press.modifiers.command = press.modifiers.ctrl = key->command;
    press.modifiers.shift = key->shift;
    press.modifiers.alt = key->alt;
    dispatch_key_events(app, {press}, false);
    activate_menu_entry(app, id, json::Value());
    EXPECT_FALSE(menu_item_enabled(app, id));
    EXPECT_TRUE(same(slot.document, before));
    EXPECT_EQ(slot.selection, selection);
    EXPECT_EQ(slot.undo.size(), undo);
    EXPECT_FALSE(app.open_dialog);
    EXPECT_FALSE(app.palette_query);
    EXPECT_EQ(engine.docs.size(), 1u);
  }
  // No entry of the menus that edit is offered, but the interface's settings.
  const std::set<std::string_view> settings = {"app.keyboardShortcuts", "app.menus", "app.preferences",
                                               "edit.dynamicSpelling"};
  for (std::string_view menu : {"Edit", "Object", "Layout", "Type", "Table"})
    for (const MenuRow& row : rows_of(menu).rows)
      EXPECT_TRUE(row.id.empty() || !row.enabled || settings.contains(row.id)) << menu << " " << row.id;
  // Opening and making documents, and the interface's own settings, go on.
  EXPECT_TRUE(menu_item_enabled(app, "app.openDialog"));
  EXPECT_TRUE(menu_item_enabled(app, "app.preferences"));
  activate_menu_entry(app, "app.newDocumentDialog", json::Value());
  EXPECT_TRUE(app.open_dialog);
  app.open_dialog.reset();
  // Shown again, the document takes the same keys.
  app.home_over.reset();
  activate_menu_entry(app, "edit.cut", json::Value());
  EXPECT_FALSE(same(slot.document, before));
}

TEST_F(MenuBarTest, CanvasContextMenuStartsWithTheClipboard) {
  std::vector<MenuItem> items = canvas_context_clipboard_items(app);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].id, "edit.cut");
  EXPECT_EQ(items[2].id, "edit.paste");
  EXPECT_EQ(items[3].kind, MenuItem::Kind::Separator);
}

TEST_F(MenuBarTest, MenuBarDrawsEveryFrameAndOpensAMenu) {
  ui::testing::UiTestContext ui;
  app.state.hiddenMenuItems = {"File/Export PDF…"};
  // A few frames with the pointer over the first menu button and a click:
  // the File menu opens and its body (with "Show All Menu Items") is drawn.
  ImGuiIO& io = ImGui::GetIO();
  for (int frame = 0; frame < 6; ++frame) {
    io.MousePos = ImVec2(20, 15);
    io.MouseDown[0] = frame == 2;
    ui.begin_frame();
    show_menu_bar(app);
    ui.end_frame();
  }
  // The File menu is open: the bar drew its body after the click.
  EXPECT_EQ(GImGui->OpenPopupStack.Size, 1);
  EXPECT_FALSE(app.state.showFullMenus);
  EXPECT_TRUE(app.status_message.empty());
}

// The bar as desktop menu bars behave: a press opens that title's own menu
// below the bar, sliding along the bar with a menu open switches menu, a
// second press or Escape closes it.
class MenuBarPointerTest : public MenuBarTest {
 protected:
  // The key map a window back end would give (SDL's scan code of Escape).
  MenuBarPointerTest() { ImGui::GetIO().KeyMap[ImGuiKey_Escape] = 41; }
  void frame(ImVec2 pointer, bool down, bool escape = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = pointer;
    io.MouseDown[0] = down;
    io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = escape;
    ui.begin_frame();
    set_menu_bar_bottom(ui.ctx(), kBarBottom);
    show_menu_bar(app);
    ui.end_frame();
  }
  // The pointer at the point, a press and release, then one quiet frame.
  void click(ImVec2 at) {
    frame(at, false);
    frame(at, true);
    frame(at, false);
    frame(at, false);
  }
  std::string open_title() { return open_menu_bar_title(ui.ctx()).value_or(""); }
  const ImGuiWindow* open_popup() {
    const ImGuiContext& g = ui.ctx();
    return g.OpenPopupStack.empty() ? nullptr : g.OpenPopupStack.back().Window;
  }

  static constexpr float kBarBottom = 43;
  static constexpr float kRowY = 15;
  ui::testing::UiTestContext ui;
};

TEST_F(MenuBarPointerTest, EachTitleOpensItsOwnMenuBelowTheBarAndSlidingSwitches) {
  const std::vector<std::string> titles = {"File",  "Edit", "Layout", "Type", "Object",
                                           "Table", "View", "Window", "Help"};
  click(ImVec2(12, kRowY));
  ASSERT_EQ(open_title(), "File");
  // Slide to the right along the bar without a button: every title in
  // turn, each once, remembering where each one starts.
  std::vector<std::string> seen;
  std::vector<float> starts;
  for (float x = 12; x < 1000; x += 3) {
    frame(ImVec2(x, kRowY), false);
    const std::string t = open_title();
    ASSERT_FALSE(t.empty()) << "the menu closed at x=" << x;
    if (seen.empty() || seen.back() != t) {
      seen.push_back(t);
      starts.push_back(x);
    }
  }
  EXPECT_EQ(seen, titles);
  ASSERT_EQ(starts.size(), titles.size());
  // A second press on the open title closes it.
  click(ImVec2(starts.back() + 4, kRowY));
  EXPECT_EQ(open_title(), "");
  EXPECT_EQ(open_popup(), nullptr);
  // A press on each title opens that one, left-aligned with it and below
  // the bar; Escape closes it.
  for (std::size_t k = 0; k < titles.size(); ++k) {
    SCOPED_TRACE(titles[k]);
    click(ImVec2(starts[k] + 4, kRowY));
    EXPECT_EQ(open_title(), titles[k]);
    const ImGuiWindow* popup = open_popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_GE(popup->Pos.y, kBarBottom);
    EXPECT_NEAR(popup->Pos.x, starts[k], 4.0f);
    frame(ImVec2(starts[k] + 4, kRowY), false, true);
    frame(ImVec2(starts[k] + 4, kRowY), false, false);
    EXPECT_EQ(open_title(), "");
  }
  // A press outside the bar and the menu closes it too.
  click(ImVec2(starts[1] + 4, kRowY));
  ASSERT_EQ(open_title(), "Edit");
  click(ImVec2(1200, 600));
  EXPECT_EQ(open_title(), "");
}

TEST_F(MenuBarPointerTest, OnlyTheOpenTitleIsHighlighted) {
  app.state.language = "fr";
  click(ImVec2(12, kRowY));
  ASSERT_EQ(open_title(), "File");
  // The bar's own window fills one box, the open title's, and nothing
  // across the bar: the filled (untextured) shapes along the title row
  // span less than a title's width.
  const ImGuiWindow* bar = ImGui::FindWindowByName("test");
  ASSERT_NE(bar, nullptr);
  const ImDrawList& list = *bar->DrawList;
  const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
  float left = 1e9f, right = -1e9f;
  for (const ImDrawVert& v : list.VtxBuffer) {
    // The window's own background lies along its edges.
    if (v.uv.x != white.x || v.uv.y != white.y || v.pos.y > kBarBottom - 10 || v.pos.x < 4 || v.pos.y < 4)
      continue;
    left = std::min(left, v.pos.x);
    right = std::max(right, v.pos.x);
  }
  ASSERT_LT(left, right) << "the open title is not highlighted";
  EXPECT_LT(right - left, 120.0f);
}

}  // namespace
}  // namespace pm

namespace pm {
namespace {

// A menu's shortcut column starts clear of its longest label, in either
// language, even though the bar around it lays out without spacing.
TEST_F(MenuBarPointerTest, ShortcutsStartClearOfTheLongestLabel) {
  for (const char* language : {"", "fr"}) {
    SCOPED_TRACE(language);
    app.state.language = language;
    app.state.showFullMenus = true;
    sync_interface_language(app);
    auto spaced_frame = [&](bool escape) {
      ImGuiIO& io = ImGui::GetIO();
      io.MousePos = ImVec2(12, kRowY);
      io.MouseDown[0] = false;
      io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = escape;
      ui.begin_frame();
      ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));  // as the application bar does
      set_menu_bar_bottom(ui.ctx(), kBarBottom);
      show_menu_bar(app);
      ImGui::PopStyleVar();
      ui.end_frame();
    };
    click(ImVec2(12, kRowY));
    for (int f = 0; f < 3; ++f) spaced_frame(false);
    ASSERT_EQ(open_title(), "File");
    const ImGuiWindow* popup = open_popup();
    ASSERT_NE(popup, nullptr);
    float label = 0, shortcut = 0;
    for (const MenuRow& row : rows_of("File").rows) {
      label = std::max(label, ImGui::CalcTextSize(row.text.c_str()).x);
      if (!row.shortcut.empty()) shortcut = std::max(shortcut, ImGui::CalcTextSize(row.shortcut.c_str()).x);
    }
    const ImGuiMenuColumns& columns = popup->DC.MenuColumns;
    EXPECT_GE(float(columns.OffsetShortcut), float(columns.OffsetLabel) + label + 8);
    EXPECT_GE(popup->Size.x - 2 * popup->WindowPadding.x, label + 8 + shortcut);
    spaced_frame(true);
    spaced_frame(false);
  }
}

}  // namespace
}  // namespace pm
