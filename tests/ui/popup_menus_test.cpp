#include "ui/bars/popup_menus.h"

#include <gtest/gtest.h>

#include "doc/edit/doc_new.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/fonts.h"
#include "ui/lib/toolkit.h"
#include "widget_harness.h"

namespace pm {
namespace {

SavedWorkspace saved(std::string name) {
  SavedWorkspace w;
  w.name = std::move(name);
  return w;
}

json::Value name_arg(std::string_view name) {
  json::Object o;
  o.emplace("name", std::string(name));
  return o;
}

std::vector<std::string> labels(const std::vector<MenuEntry>& entries) {
  std::vector<std::string> out;
  for (const MenuEntry& e : entries) out.push_back(e.kind == MenuEntry::Kind::Separator ? "---" : e.label);
  return out;
}

class PopupMenusTest : public ::testing::Test {
 protected:
  Engine engine = engine_new();
  UiApp app{engine};
};

TEST_F(PopupMenusTest, WorkspaceMenuWithoutSavedWorkspaces) {
  app.state.language = "";
  auto entries = workspace_menu_entries(app);
  EXPECT_EQ(labels(entries),
            (std::vector<std::string>{"Essentials", "Advanced", "Book", "Digital Publishing",
                                      "Interactive for PDF", "Printing and Proofing", "Typography", "---",
                                      "Reset Essentials", "New Workspace…"}));
  EXPECT_TRUE(entries[0].selected);
  EXPECT_EQ(entries[8].command, "window.resetWorkspace");
  EXPECT_EQ(entries[9].command, "window.newWorkspace");
}

TEST_F(PopupMenusTest, SavedNamesAreShownAsTypedAndRunWithTheirStoredName) {
  app.state.language = "fr";
  app.state.workspace = "Book";
  app.state.customWorkspaces = {saved("Book"), saved("مساحتي")};
  auto entries = workspace_menu_entries(app);
  EXPECT_EQ(labels(entries),
            (std::vector<std::string>{"Les essentiels", "Avancé", "Livre", "Publication numérique",
                                      "Interactivité pour PDF", "Impression et épreuves", "Typographie",
                                      "Book", "مساحتي", "---", "Réinitialiser Livre",
                                      "Nouvel espace de travail…", "Supprimer l'espace de travail"}));
  // Both "Book" entries are the current workspace and choose it by its stored name.
  for (std::size_t i : {2u, 7u}) {
    EXPECT_TRUE(entries[i].selected) << i;
    EXPECT_EQ(entries[i].command, "window.workspace");
    EXPECT_EQ(entries[i].args, name_arg("Book"));
  }
  EXPECT_FALSE(entries[2].users_name);
  EXPECT_TRUE(entries[7].users_name);  // never translated to "Livre"
  EXPECT_EQ(entries[8].args, name_arg("مساحتي"));
  const MenuEntry& remove = entries.back();
  ASSERT_EQ(remove.kind, MenuEntry::Kind::SubMenu);
  EXPECT_EQ(labels(remove.children), (std::vector<std::string>{"Book", "مساحتي"}));
  EXPECT_EQ(remove.children[1].command, "window.deleteWorkspace");
  EXPECT_EQ(remove.children[1].args, name_arg("مساحتي"));
}

TEST_F(PopupMenusTest, ResetNamesASavedCurrentWorkspaceAsTyped) {
  app.state.language = "fr";
  app.state.customWorkspaces = {saved("Atelier")};
  app.state.workspace = "Atelier";
  auto entries = workspace_menu_entries(app);
  EXPECT_EQ(entries[9].label, "Réinitialiser Atelier");
  EXPECT_EQ(workspace_button_label(app), "Atelier ▾");
  app.state.workspace = "Essentials";
  EXPECT_EQ(workspace_button_label(app), "Les essentiels ▾");
}

TEST_F(PopupMenusTest, ZoomMenuLabelsAndFactors) {
  auto entries = zoom_menu_entries();
  EXPECT_EQ(labels(entries), (std::vector<std::string>{"5%", "12.5%", "25%", "50%", "75%", "100%", "200%",
                                                       "400%", "800%", "1600%"}));
  ASSERT_EQ(entries.size(), std::size(kZoomMenuLevels));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].command, "view.zoom");
    EXPECT_EQ(entries[i].args.find("zoom")->as_f64(), kZoomMenuLevels[i]);
    EXPECT_FALSE(entries[i].selected);
  }
}

TEST_F(PopupMenusTest, HideBarChangesTheStateWithoutACommand) {
  app.state.language = "fr";
  auto entries = task_bar_menu_entries(app);
  EXPECT_EQ(labels(entries), (std::vector<std::string>{"Masquer la barre", "Panneau Propriétés"}));
  EXPECT_TRUE(entries[0].command.empty());
  activate_menu_entry(app, entries[0]);
  EXPECT_FALSE(app.state.taskBar);
  EXPECT_TRUE(engine.journal.empty());

  activate_menu_entry(app, entries[1]);
  EXPECT_EQ(app.requested_panel, std::optional<std::string>("properties"));
}

TEST_F(PopupMenusTest, ChoosingAnEntryRunsItsCommand) {
  app.state.customWorkspaces = {saved("Atelier")};
  auto entries = workspace_menu_entries(app);
  activate_menu_entry(app, entries[7]);
  EXPECT_EQ(app.state.workspace, "Atelier");
  activate_menu_entry(app, entries.back().children[0]);
  EXPECT_TRUE(app.state.customWorkspaces.empty());
  // A failing command is reported in the status bar all the same.
  MenuEntry unknown;
  unknown.label = "Nowhere";
  unknown.command = "no.such.command";
  activate_menu_entry(app, unknown);
  EXPECT_EQ(app.status_message, "unknown command `no.such.command`");
}

// The drawn menu: a click on the second row chooses 12.5% and closes it.
TEST_F(PopupMenusTest, ClickingAZoomRowRunsItAndClosesTheMenu) {
  NewDocumentOptions o;
  o.pages = 1;
  add_document(engine, doc_slot_new(document_new(o)));
  app.canvas_rect = ScreenRect{0, 0, 800, 600};  // zooming needs a laid-out canvas
  test::WidgetHarness ui;
  ImVec2 first_row{0, 0};
  float row_step = 0;
  bool open = false;
  bool opened = false;
  auto body = [&] {
    if (!opened) ImGui::OpenPopup("zoom");
    opened = true;
    open = ImGui::BeginPopup("zoom");
    if (open) {
      first_row = ImGui::GetCursorScreenPos();
      row_step = ImGui::GetTextLineHeight() + ImGui::GetStyle().ItemSpacing.y;
      show_zoom_menu(app);
      ImGui::EndPopup();
    }
  };
  ui.frames(2, body);
  ASSERT_TRUE(open);
  ui.click({first_row.x + 10, first_row.y + row_step * 1.5f}, body);
  ui.frame(body);
  EXPECT_FALSE(open);
  EXPECT_EQ(active_canvas_view(app)->zoom, 0.125);
}

// In French with the translation hook installed, a right-to-left saved name
// is laid out and chosen by its stored name; a saved "Book" stays "Book".
TEST_F(PopupMenusTest, SavedWorkspaceRowsAreDrawnAndChosen) {
  app.state.language = "fr";
  app.state.customWorkspaces = {saved("Book"), saved("مساحتي")};
  test::WidgetHarness ui;
  ui::setup_ui_fonts(ui.context(), "fr");
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  set_french_interface(true);
  std::vector<std::string> replaced;
  ui::install_text_hook([&](std::string_view text) -> std::optional<std::string> {
    auto fr = ui_text_hook(text);
    if (fr) replaced.emplace_back(text);
    return fr;
  });
  ImVec2 first_row{0, 0};
  float row_step = 0;
  bool opened = false;
  auto body = [&] {
    if (!opened) ImGui::OpenPopup("workspaces");
    opened = true;
    if (ImGui::BeginPopup("workspaces")) {
      first_row = ImGui::GetCursorScreenPos();
      row_step = ImGui::GetTextLineHeight() + ImGui::GetStyle().ItemSpacing.y;
      show_workspace_menu(app);
      ImGui::EndPopup();
    }
  };
  ui.frames(2, body);
  EXPECT_EQ(std::count(replaced.begin(), replaced.end(), "Book"), 0);  // the user's name is never translated
  ui.click({first_row.x + 10, first_row.y + row_step * 8.5f}, body);
  EXPECT_EQ(app.state.workspace, "مساحتي");
  ui::install_text_hook({});
  set_french_interface(false);
}

}  // namespace
}  // namespace pm
