#include "ui/menus/menu_bar.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "doc/document.h"
#include "doc/edit/doc_new.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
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
    for (const Menu& m : build_menus())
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
      {"app.quickToc", false, true},
      {"app.tocDialog", false, true},
      {"app.bleedDialog", false, true},
      {"app.exportFolded", false, true},
      {"app.editOriginal", false, false},
      {"edit.undo", false, false},  // nothing to undo yet
      {"file.close", false, true},
      // Not registered yet: shown, never chosen.
      {"changes.track", false, false},
      {"no.such.command", false, false},
  };
  for (const Case& c : cases) EXPECT_EQ(menu_item_enabled(app, c.id), c.without) << c.id;
  open_document();
  for (const Case& c : cases) EXPECT_EQ(menu_item_enabled(app, c.id), c.with) << c.id;
}

TEST_F(MenuBarTest, UnregisteredEntriesAreShownDisabled) {
  app.state.language = "";
  MenuRows type = rows_of("Type");
  const MenuRow* changes = find_text(type.rows, "Track Changes");
  ASSERT_NE(changes, nullptr);
  ASSERT_GE(changes->children.size(), 2u);
  EXPECT_EQ(changes->children[1].id, "changes.acceptAll");
  EXPECT_EQ(changes->children[1].text, "changes.acceptAll");
  EXPECT_FALSE(changes->children[1].enabled);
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

}  // namespace
}  // namespace pm
