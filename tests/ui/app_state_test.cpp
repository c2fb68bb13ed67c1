#include "ui/app_state.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "engine/engine.h"
#include "ui/i18n/translate.h"
#include "ui/state/action_table.h"

namespace pm {
namespace {

json::Value obj(std::string_view key, json::Value value) {
  json::Object o;
  o.emplace(std::string(key), std::move(value));
  return o;
}

class UiAppTest : public ::testing::Test {
 protected:
  void TearDown() override { set_french_interface(false); }

  // Opens a one-page document and answers its slot's uid.
  std::uint64_t open_document() {
    NewDocumentOptions o;
    o.width = 200;
    o.height = 300;
    o.pages = 1;
    add_document(engine, doc_slot_new(document_new(o)));
    return engine.docs.back().uid;
  }

  Engine engine = engine_new();
  UiApp app{engine};
};

TEST_F(UiAppTest, LanguageAcceptsFrenchAndEnglishOnly) {
  struct Case {
    json::Value args;
    std::optional<std::string> error;
    std::string language;
  };
  // A language that is not text reads as missing: English.
  const Case cases[] = {
      {obj("lang", ""), std::nullopt, ""},
      {obj("lang", "fr"), std::nullopt, "fr"},
      {obj("lang", "xx"), "unknown language `xx`", "fr"},
      {obj("lang", "FR"), "unknown language `FR`", "fr"},
      {obj("lang", 3), std::nullopt, ""},
  };
  for (const Case& c : cases) {
    app.state.language = "fr";
    sync_interface_language(app);
    app.status_message.clear();
    CommandResult r = run_ui_command(app, "app.language", c.args);
    if (c.error) {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(fmt_command_error(r.error()), *c.error);
    } else {
      EXPECT_TRUE(r.has_value());
    }
    EXPECT_EQ(app.status_message, "");  // an action's error is answered, not shown
    EXPECT_EQ(app.state.language, c.language);
    EXPECT_EQ(app.french, !c.language.empty());
    EXPECT_EQ(french_interface(), !c.language.empty());
  }
}

TEST_F(UiAppTest, WorkspacesAreSavedChosenAndDeletedByName) {
  app.state.showFullMenus = true;
  ASSERT_TRUE(run_ui_command(app, "window.workspace", obj("name", "Book")).has_value());
  EXPECT_EQ(app.state.workspace, "Book");
  EXPECT_FALSE(app.state.showFullMenus);  // applying a workspace shows the trimmed menus again

  ASSERT_TRUE(run_ui_command(app, "window.newWorkspace", obj("name", "Atelier")).has_value());
  ASSERT_TRUE(run_ui_command(app, "window.newWorkspace", obj("name", "Atelier")).has_value());
  ASSERT_EQ(app.state.customWorkspaces.size(), 1u);
  EXPECT_EQ(app.state.customWorkspaces[0].name, "Atelier");
  EXPECT_EQ(app.state.workspace, "Atelier");

  // An unknown name lays the interface out as "Essentials" under that name.
  EXPECT_TRUE(run_ui_command(app, "window.workspace", obj("name", "Nowhere")).has_value());
  EXPECT_EQ(app.state.workspace, "Nowhere");
  app.state.workspace = "Atelier";

  ASSERT_TRUE(run_ui_command(app, "window.deleteWorkspace", obj("name", "Atelier")).has_value());
  EXPECT_TRUE(app.state.customWorkspaces.empty());
  EXPECT_EQ(app.state.workspace, "Essentials");  // the deleted one was current

  // Without a name the user is asked for one.
  ASSERT_TRUE(run_ui_command(app, "window.newWorkspace", json::Object{}).has_value());
  ASSERT_TRUE(app.open_dialog.has_value());
  EXPECT_EQ(app.open_dialog->dialog, "newWorkspace");
}

TEST_F(UiAppTest, TaskBarPaletteAndPanel) {
  ASSERT_TRUE(app.state.taskBar);
  (void)run_ui_command(app, "window.taskBar", json::Object{});
  EXPECT_FALSE(app.state.taskBar);
  (void)run_ui_command(app, "window.taskBar", json::Object{});
  EXPECT_TRUE(app.state.taskBar);

  app.palette_query = "para";
  (void)run_ui_command(app, "app.palette", json::Object{});
  EXPECT_EQ(app.palette_query, std::optional<std::string>(""));  // opened afresh

  EXPECT_TRUE(run_ui_command(app, "window.panel", obj("panel", "properties")).has_value());
  EXPECT_EQ(app.requested_panel, std::optional<std::string>("properties"));
  EXPECT_EQ(app.state.dockTab, "properties");
}

TEST_F(UiAppTest, ZoomNeedsADocumentAndALaidOutCanvas) {
  CommandResult none = run_ui_command(app, "view.zoom", obj("zoom", 2.0));
  ASSERT_TRUE(none.has_value());  // nothing to zoom: nothing happens
  EXPECT_EQ(app.status_message, "");

  std::uint64_t uid = open_document();
  app.canvas_rect = ScreenRect{0, 0, 800, 600};
  ASSERT_TRUE(run_ui_command(app, "view.zoom", obj("zoom", 0.125)).has_value());
  EXPECT_EQ(app.canvas_views.at(uid).zoom, 0.125);
  // Not a number: the default, 100 %; the zoom stays within 0.05 and 40.
  for (auto [bad, zoom] : {std::pair{json::Value(0.0), 0.125}, std::pair{json::Value(-1.0), 0.125},
                           std::pair{json::Value("2"), 1.0}, std::pair{json::Value(), 1.0},
                           std::pair{json::Value(0.001), 0.05}}) {
    app.canvas_views.at(uid).zoom = 0.125;
    EXPECT_TRUE(run_ui_command(app, "view.zoom", obj("zoom", bad)).has_value());
    EXPECT_DOUBLE_EQ(app.canvas_views.at(uid).zoom, zoom) << json::to_compact(bad);
  }
}

TEST_F(UiAppTest, PlacedTextLandsOnThePageInViewAndTheStatusLineSaysWhere) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("pm-place-" + std::to_string(::getpid()) + ".txt");
  std::ofstream(file) << "A few words placed from a file.\n";
  NewDocumentOptions o;
  o.width = 200;
  o.height = 300;
  o.pages = 5;
  o.facingPages = true;
  add_document(engine, doc_slot_new(document_new(o)));
  app.canvas_rect = ScreenRect{0, 0, 800, 600};
  go_to_page(app, 1);
  fit_view(app, "spread");  // spread 2-3 on screen
  ASSERT_EQ(page_at_view_centre(app), std::optional<std::size_t>(1));
  for (bool french : {false, true}) {
    app.state.language = french ? "fr" : "";
    sync_interface_language(app);
    CommandResult placed = place_file(app, obj("path", file.string()));
    ASSERT_TRUE(placed.has_value()) << app.status_message;
    const Document& doc = *engine.active_slot()->document;
    const Shared<Story> story = story_by_id(doc, Id(placed->find("story")->as_u64()));
    ASSERT_TRUE(story && !story->frames.empty());
    const Id frame = story->frames.front();
    ASSERT_EQ(item_page_index(doc, frame), std::optional<std::size_t>(1));
    const Rect box = page_margin_box(doc.spreads.at(1)->pages.at(0));
    const Rect bounds = item_bounds(*item_by_id(doc, frame));
    EXPECT_NEAR(bounds.x0, box.x0, 1e-9);
    EXPECT_NEAR(bounds.y0, box.y0, 1e-9);
    EXPECT_NEAR(bounds.x1, box.x1, 1e-9);
    EXPECT_EQ(app.status_message, french ? "Texte import\u00e9 en page 2" : "Text placed on page 2");
    engine.active_slot()->selection = Selection{};
  }
  std::filesystem::remove(file);
}

TEST_F(UiAppTest, AStoryTheReflowCannotFitIsSaidInTheStatusLine) {
  std::string para;
  while (para.size() < 624) para += "lorem ipsum ";
  para.resize(624);
  for (bool french : {false, true}) {
    app.state.language = french ? "fr" : "";
    sync_interface_language(app);
    ASSERT_TRUE(run_ui_command(app, "file.newSample", json::Object{}));
    ASSERT_TRUE(run_ui_command(app, "object.primaryTextFrame", *json::parse(R"({"on": true, "ids": [46]})")));
    ASSERT_TRUE(run_ui_command(app, "story.setText",
                               *json::parse(R"({"story": 47, "text": ")" + para + "\\n" + para + R"("})")));
    ASSERT_TRUE(
        run_ui_command(app, "text.select", *json::parse(R"({"story": 47, "anchor": 0, "focus": 1000})")));
    ASSERT_TRUE(run_ui_command(app, "table.convertFromText", json::Object{}));
    EXPECT_EQ(app.status_message,
              french ? "Redistribution dynamique du texte : le texte principal ne peut pas tenir ; "
                       "aucune page ajout\u00e9e"
                     : "Smart Text Reflow: the primary story cannot be made to fit; no page was added");
  }
}

TEST_F(UiAppTest, EngineCommandsAndTheirFailuresGoThroughTheRunner) {
  CommandResult r = run_ui_command(app, "no.such.command", json::Object{});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(app.status_message, "unknown command `no.such.command`");

  EXPECT_EQ(find_ui_action("app.palette")->shortcut, std::optional<std::string_view>("Cmd+Return"));
  EXPECT_EQ(find_ui_action("no.such.command"), nullptr);
}

TEST_F(UiAppTest, RequestsLeftByCommandsAreServed) {
  std::uint64_t uid = open_document();
  app.canvas_views[uid] = CanvasViewRecord{10, 20, 2};
  app.canvas_rect = ScreenRect{0, 0, 800, 600};  // a view change needs the laid-out canvas
  json::Object values;
  values.emplace("width", 72);
  engine.requests.push_back(DialogRequest{"frameSize", values});
  json::Object zoom_at;
  zoom_at.emplace("zoomAt", json::Array{json::Value(60.0), json::Value(70.0)});
  zoom_at.emplace("factor", 2.0);
  engine.requests.push_back(ViewRequest{zoom_at});
  json::Object pan;
  pan.emplace("pan", json::Array{json::Value(40.0), json::Value(-8.0)});
  engine.requests.push_back(ViewRequest{pan});
  engine.requests.push_back(FileRequest{"place", {}});
  std::vector<std::string> asked;
  app.services.pick_file = [&](std::string_view purpose) {
    asked.push_back(std::string(purpose));
    return std::optional<std::string>();
  };

  after_command(app);
  ASSERT_TRUE(app.open_dialog.has_value());
  EXPECT_EQ(app.open_dialog->dialog, "frameSize");
  // Built from its start values: a width in points is shown in the
  // document's unit (points here; picas without a document).
  json::Object shown;
  shown.emplace("width", "72 pt");
  EXPECT_EQ(app.open_dialog->values, json::Value(std::move(shown)));
  const CanvasViewRecord& view = app.canvas_views.at(uid);
  EXPECT_DOUBLE_EQ(view.zoom, 4.0);
  // (60, 70) stayed under the same spot: it was at (100, 100) on the screen,
  // then the view moved by (40, -8) pixels.
  EXPECT_DOUBLE_EQ((60 - view.x) * view.zoom, 100.0 + 40.0);
  EXPECT_DOUBLE_EQ((70 - view.y) * view.zoom, 100.0 - 8.0);
  // A file request asks the picker for a file to place; none is chosen.
  EXPECT_EQ(asked, std::vector<std::string>{"place"});
  EXPECT_TRUE(engine.requests.empty());
}

TEST(UiStateTest, ReadsWhatItWrites) {
  UiState state;
  state.language = "";
  state.workspace = "Atelier";
  state.customWorkspaces.resize(2);
  state.customWorkspaces[0].name = "Atelier";
  state.customWorkspaces[1].name = "مكتب";
  state.taskBar = false;
  state.hiddenMenuItems = {"File/Package…"};
  state.showFullMenus = true;
  auto back = json::read<UiState>(json::to_value(state));
  ASSERT_TRUE(back.has_value()) << back.error().message;
  EXPECT_EQ(*back, state);

  auto defaults = json::read<UiState>(json::Value(json::Object{}));
  ASSERT_TRUE(defaults.has_value());
  EXPECT_EQ(*defaults, UiState{});
  EXPECT_EQ(defaults->language, "fr");
}

TEST(UiPaletteTest, DarkThemeSlots) {
  UiPalette p = palette_for_theme(UiTheme::Dark);
  EXPECT_TRUE(p.dark);
  EXPECT_EQ(p.corner_radius, 2);
  struct Slot {
    std::size_t slot;
    Rgba8 color;
  };
  const Slot slots[] = {
      {palette_slot::panel_fill, {0x17, 0x1D, 0x21, 255}},
      {palette_slot::field_fill, {0x0A, 0x0F, 0x11, 255}},
      {palette_slot::text, {0xE9, 0xE7, 0xE0, 255}},
      {palette_slot::text_muted, {0x9A, 0xA3, 0xA5, 255}},
      {palette_slot::accent, {0xFF, 0x00, 0xBA, 255}},
      {palette_slot::border, {0x34, 0x3E, 0x42, 255}},
      {palette_slot::separator, {0x12, 0x17, 0x1A, 255}},
      {palette_slot::hover_fill, {0x25, 0x2D, 0x31, 255}},
  };
  for (const Slot& s : slots) EXPECT_EQ(p[s.slot], s.color) << s.slot;
}

}  // namespace
}  // namespace pm
