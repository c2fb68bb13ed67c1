// The interface actions by family: view, spread in view, window and panels,
// settings, shortcuts, menu items and help.
#include <gtest/gtest.h>

#include "engine/registry.h"
#include "engine/runner.h"
#include "tools/layout/canvas_layout.h"
#include "ui/app_state.h"
#include "ui/shared/generated_submenus.h"
#include "ui_commands_fixture.h"

namespace pm {
namespace {

using test::obj;

class UiActionsTest : public ::testing::Test, public test::UiCommandsFixture {
 protected:
  CommandResult run(std::string_view id, json::Value args = json::Object{}) {
    return run_ui_command(app, id, std::move(args));
  }
  std::string error_of(const CommandResult& r) {
    return r ? std::string("(no error)") : fmt_command_error(r.error());
  }
  // A canvas of 1000 × 800 points whose view is centred on the canvas point.
  void look_at(double x, double y, double zoom = 1) {
    app.canvas_rect = ScreenRect{0, 0, 1000, 800};
    CanvasViewRecord* view = active_canvas_view_or_new(app);
    view->zoom = zoom;
    view->x = x - 500 / zoom;
    view->y = y - 400 / zoom;
  }
};

TEST_F(UiActionsTest, ZoomActionsActOnTheViewOnceTheCanvasIsLaidOut) {
  open_document();
  EXPECT_EQ(test::answer(run("view.zoomIn")), test::answer(json::Value()));
  EXPECT_FALSE(active_canvas_view(app));  // nothing before the canvas was drawn
  look_at(100, 150, 0.5);
  struct Case {
    json::Value args;
    double zoom;
  };
  const Case cases[] = {
      {obj({{"zoom", 2}}), 2.0}, {obj({{"zoom", "2"}}), 1.0}, {obj({{"zoom", 0.25}}), 0.25},
      {json::Object{}, 1.0},     {json::Value(7), 1.0},       {obj({{"zoom", 1000}}), 40.0},
  };
  for (const Case& c : cases) {
    active_canvas_view(app)->zoom = 0.5;
    ASSERT_TRUE(run("view.zoom", c.args).has_value());
    EXPECT_DOUBLE_EQ(active_canvas_view(app)->zoom, c.zoom) << json::to_compact(c.args);
  }
  // Zooming keeps the centre of the view where it was.
  look_at(100, 150, 1);
  (void)run("view.zoomIn");
  const CanvasViewRecord& v = *active_canvas_view(app);
  EXPECT_DOUBLE_EQ(v.zoom, 1.5);
  EXPECT_DOUBLE_EQ(v.x + 500 / v.zoom, 100);
  EXPECT_DOUBLE_EQ(v.y + 400 / v.zoom, 150);
}

TEST_F(UiActionsTest, ToggleScreenModesAndDisplayQuality) {
  UiState& s = app.state;
  s.rulers = true;
  EXPECT_EQ(test::answer(run("view.rulers", obj({{"on", true}}))),
            test::answer(json::Value(false)));  // "on" is not read
  s.screenMode = ScreenMode::Bleed;
  (void)run("view.togglePreview");
  EXPECT_EQ(s.screenMode, ScreenMode::Normal);  // from bleed back to normal
  (void)run("view.togglePreview");
  EXPECT_EQ(s.screenMode, ScreenMode::Preview);
  (void)run("view.screenMode", obj({{"mode", "slug"}}));
  EXPECT_EQ(s.screenMode, ScreenMode::Slug);
  (void)run("view.screenMode", obj({{"mode", "Slug"}}));
  EXPECT_EQ(s.screenMode, ScreenMode::Normal);
  app.canvas_render_stale = false;
  (void)run("view.fastDisplay");
  EXPECT_EQ(s.displayQuality, DisplayQuality::Fast);
  EXPECT_TRUE(app.canvas_render_stale);
  EXPECT_EQ(test::answer(run("view.snapPreferences", obj({{"zone", -3}, {"smartSpacing", "yes"}}))),
            test::answer(obj({{"alignEdges", s.alignEdges},
                              {"alignCenters", s.alignCenters},
                              {"smartDimensions", s.smartDimensions},
                              {"smartSpacing", s.smartSpacing},
                              {"zone", 0.0}})));
}

TEST_F(UiActionsTest, ProofSetupKeepsWhatWasDoneBeforeAnError) {
  app.state.proofColors = false;
  CommandResult r = run("view.proofSetup", obj({{"target", "srgb"}, {"intent", "vivid"}}));
  EXPECT_EQ(error_of(r), "unknown intent `vivid`");
  EXPECT_TRUE(app.state.proofColors);
  EXPECT_EQ(proof_target_id(app.state.proofSetup.target), "srgb");
  EXPECT_EQ(error_of(run("view.proofSetup", obj({{"target", "paper"}}))), "unknown proof target `paper`");
  (void)run("view.separations", obj({{"plate", "cyan"}, {"inkLimit", 280}}));
  EXPECT_EQ(app.separation_plate, std::optional<std::string>("cyan"));
  EXPECT_EQ(app.ink_limit, std::optional<double>(2.8));
  (void)run("view.separations", json::Object{});
  EXPECT_EQ(app.separation_plate, std::optional<std::string>("cyan"));
  (void)run("view.separations", obj({{"plate", json::Value()}}));
  EXPECT_FALSE(app.separation_plate);
}

TEST_F(UiActionsTest, DeleteAllGuidesActsOnTheSpreadInView) {
  command("guide.deleteAll");
  EXPECT_EQ(error_of(run("app.deleteAllGuides")), "no document open");
  open_document(3);
  (void)run("app.deleteAllGuides");  // no canvas yet: the first spread
  CanvasLayout layout = layout_spreads(*engine.docs[0].document, false);
  ASSERT_EQ(layout.placements.size(), 3u);
  const Rect& third = layout.placements[2].bounds;
  look_at((third.x0 + third.x1) / 2, (third.y0 + third.y1) / 2);
  (void)run("app.deleteAllGuides");
  std::vector<json::Value> calls = calls_of("guide.deleteAll");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], obj({{"spread", 0}}));
  EXPECT_EQ(calls[1], obj({{"spread", 2}}));
}

TEST_F(UiActionsTest, DeleteAllGuidesOnTheParentSpreadInView) {
  command("guide.deleteAll");
  open_document(1);
  DocSlot& slot = engine.docs[0];
  Document doc = *slot.document;
  ASSERT_FALSE(doc.parents.empty());
  doc.parents.push_back(doc.parents[0]);  // a second parent spread
  slot.document = share(std::move(doc));
  slot.show_parents = true;
  CanvasLayout layout = layout_spreads(*slot.document, true);
  ASSERT_EQ(layout.placements.size(), 2u);
  const Rect& second = layout.placements[1].bounds;
  look_at((second.x0 + second.x1) / 2, (second.y0 + second.y1) / 2);
  (void)run("app.deleteAllGuides");
  ASSERT_EQ(calls_of("guide.deleteAll").size(), 1u);
  EXPECT_EQ(calls_of("guide.deleteAll")[0], obj({{"spread", obj({{"kind", "parent"}, {"index", 1}})}}));
}

TEST_F(UiActionsTest, RotateSpreadAndPagesInView) {
  command("layout.rotateSpreadView", json::Value(obj({{"rotation", 90}})));
  command("layout.pages.delete");
  EXPECT_EQ(error_of(run("view.rotateSpread")), "no document");
  open_document(2);
  EXPECT_EQ(error_of(run("view.rotateSpread")), "no spread");  // no canvas yet
  look_at(0, 0);
  EXPECT_EQ(test::answer(run("view.rotateSpread", obj({{"angle", 90.0}}))), test::answer(json::Value(90)));
  (void)run("view.rotateSpread", obj({{"angle", -90}}));
  std::vector<json::Value> calls = calls_of("layout.rotateSpreadView");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], obj({{"angle", 90}, {"spread", 0}}));
  EXPECT_EQ(calls[1], obj({{"angle", -90}, {"spread", 0}}));
  app.canvas_rect.reset();
  (void)run("app.deletePage");
  EXPECT_EQ(calls_of("layout.pages.delete").back(), obj({{"pages", json::Array{json::Value(0)}}}));
  EXPECT_EQ(error_of(run("view.goToPage", obj({{"page", "nowhere"}}))), "no page \"nowhere\"");
  (void)run("view.goToPage");
  ASSERT_TRUE(app.open_dialog);
  EXPECT_EQ(app.open_dialog->dialog, "goToPage");
}

TEST_F(UiActionsTest, PanelsFloatDockAndToggle) {
  UiState& s = app.state;
  s.openPanel = "swatches";
  (void)run("window.panel", obj({{"panel", "layers"}}));
  EXPECT_EQ(s.dockTab, "layers");
  EXPECT_TRUE(s.dockExpanded);
  EXPECT_FALSE(s.openPanel);
  (void)run("window.panel", obj({{"panel", "swatches"}}));
  EXPECT_EQ(s.openPanel, std::optional<std::string>("swatches"));
  (void)run("window.panel", obj({{"panel", "swatches"}}));
  EXPECT_FALSE(s.openPanel);

  struct Case {
    std::string_view action;
    json::Value args;
    std::string error;
  };
  const Case errors[] = {
      {"window.floatPanel", obj({{"panel", "kitchen"}}), "window.floatPanel: unknown panel `kitchen`"},
      {"window.floatPanel", json::Object{}, "window.floatPanel: unknown panel ``"},
      {"window.dockPanel", obj({{"panel", "properties"}}), "window.dockPanel: unknown panel `properties`"},
  };
  for (const Case& c : errors) EXPECT_EQ(error_of(run(c.action, c.args)), c.error);

  s.openPanel = "swatches";
  EXPECT_EQ(test::answer(run("window.floatPanel", obj({{"panel", "swatches"}, {"x", 10}}))),
            test::answer(obj({{"floating", json::Array{json::Value("swatches")}}})));
  EXPECT_FALSE(s.openPanel);
  ASSERT_EQ(s.floating.size(), 1u);
  EXPECT_EQ(s.floating[0].x, 10.0f);
  EXPECT_EQ(s.floating[0].y, 160.0f);
  (void)run("window.panel", obj({{"panel", "swatches"}}));  // it floats: nothing happens
  EXPECT_FALSE(s.openPanel);
  (void)run("window.floatPanel", obj({{"panel", "stroke"}}));
  (void)run("window.floatPanel", obj({{"panel", "swatches"}, {"x", 5.5}, {"y", 6}}));
  EXPECT_EQ(test::answer(run("window.dockPanel", obj({{"panel", "color"}}))),
            test::answer(obj({{"floating", json::Array{json::Value("stroke"), json::Value("swatches")}}})));
  EXPECT_EQ(s.floating.back().x, 5.5f);
}

// The window actions know the panels the Panels submenu lists, no more.
TEST_F(UiActionsTest, EveryPanelOfTheTableFloatsAndDocks) {
  for (const PanelInfo& p : further_panels()) {
    SCOPED_TRACE(std::string(p.id));
    EXPECT_TRUE(run("window.floatPanel", obj({{"panel", std::string(p.id)}})));
    EXPECT_TRUE(run("window.dockPanel", obj({{"panel", std::string(p.id)}})));
  }
  for (const PanelInfo& p : main_panels())
    EXPECT_FALSE(run("window.floatPanel", obj({{"panel", std::string(p.id)}})));
  EXPECT_TRUE(app.state.floating.empty());
}

TEST_F(UiActionsTest, WorkspacesSavedAppliedAndDeleted) {
  UiState& s = app.state;
  s.controlBar = false;
  s.dockTab = "pages";
  (void)run("window.newWorkspace", obj({{"name", "  Typography\u00a0"}}));
  ASSERT_EQ(s.customWorkspaces.size(), 1u);
  EXPECT_EQ(s.customWorkspaces[0].name, "Typography");
  EXPECT_EQ(s.workspace, "Typography");
  s.dockTab = "layers";
  (void)run("window.workspace", obj({{"name", "Typography"}}));  // the saved one wins
  EXPECT_EQ(s.dockTab, "pages");
  EXPECT_FALSE(s.controlBar);
  (void)run("window.workspace", obj({{"name", "Nowhere"}}));  // laid out as Essentials
  EXPECT_EQ(s.workspace, "Nowhere");
  EXPECT_FALSE(s.openPanel);
  (void)run("window.workspace", obj({{"name", "Printing and Proofing"}}));
  EXPECT_TRUE(s.controlBar);
  EXPECT_EQ(s.openPanel, std::optional<std::string>("swatches"));
  EXPECT_EQ(error_of(run("window.deleteWorkspace", obj({{"name", "Book"}}))), "no saved workspace `Book`");
  s.workspace = "Typography";
  (void)run("window.deleteWorkspace", obj({{"name", "Typography"}}));
  EXPECT_EQ(s.workspace, "Essentials");
  EXPECT_TRUE(s.controlBar);  // bars and panels stay
  (void)run("window.newWorkspace", obj({{"name", "   "}}));
  ASSERT_TRUE(app.open_dialog);
  EXPECT_EQ(app.open_dialog->dialog, "newWorkspace");
}

TEST_F(UiActionsTest, WindowSettingsAndDocuments) {
  UiState& s = app.state;
  EXPECT_EQ(test::answer(run("window.uiScale", obj({{"scale", 10}}))), test::answer(obj({{"scale", 3.0f}})));
  EXPECT_EQ(test::answer(run("window.uiScale")), test::answer(obj({{"scale", 1.0f}})));
  (void)run("window.brightness", obj({{"brightness", "High Contrast"}}));
  EXPECT_EQ(s.brightness, Brightness::HighContrast);
  EXPECT_TRUE(app.style_dirty);
  EXPECT_EQ(test::answer(run("window.hidePanelsExceptTools")), test::answer(json::Value(2)));
  EXPECT_EQ(test::answer(run("window.hidePanels")), test::answer(json::Value(1)));
  EXPECT_EQ(test::answer(run("window.hidePanels")), test::answer(json::Value(0)));
  EXPECT_EQ(test::answer(run("window.split")), test::answer(json::Value(true)));
  EXPECT_EQ(test::answer(run("window.newWindow")), test::answer(json::Value(true)));
  EXPECT_FALSE(app.split_view);
  EXPECT_EQ(test::answer(run("window.newWindow")), test::answer(json::Value(true)));  // does not toggle
  EXPECT_EQ(test::answer(run("window.nextDocument")), test::answer(json::Value()));
  open_document();
  EXPECT_EQ(test::answer(run("window.nextDocument")), test::answer(json::Value(0)));
  open_document();
  open_document();
  EXPECT_EQ(test::answer(run("window.nextDocument")),
            test::answer(json::Value(0)));  // after the last, the first
  EXPECT_EQ(test::answer(run("window.previousDocument")), test::answer(json::Value(2)));
  app.story_editor_open = false;
  EXPECT_EQ(error_of(run("app.storyEditor")), "select a text frame or place the cursor in text");
  (void)run("app.storyEditor", obj({{"story", 12}}));
  EXPECT_TRUE(app.story_editor_open);
  (void)run("app.storyEditor", obj({{"story", 13}}));
  EXPECT_TRUE(app.story_editor_open);
  (void)run("app.storyEditor", obj({{"story", 13}}));
  EXPECT_FALSE(app.story_editor_open);
}

TEST_F(UiActionsTest, SetShortcutAndItsConflicts) {
  command("demo.save", json::Value(json::Object{}), "Cmd+S");
  struct Case {
    json::Value args;
    std::string answer;  // compact JSON or the error text
  };
  const Case cases[] = {
      {obj({{"id", "view.zoomIn"}, {"shortcut", 7}}), "shortcut: a string or null"},
      {obj({{"shortcut", "Cmd+J"}}), "missing id"},
      {obj({{"id", "no.such"}, {"shortcut", "Cmd+J"}}), "unknown command `no.such`"},
      {obj({{"id", "view.zoomIn"}, {"shortcut", "Cmd+Nope"}}), "can't read shortcut `Cmd+Nope`"},
      {obj({{"id", "view.zoomIn"}, {"shortcut", ""}}), R"({"conflicts":[],"shortcut":null})"},
      {obj({{"id", "view.zoomIn"}, {"shortcut", json::Value()}}), R"({"conflicts":[],"shortcut":"Cmd+="})"},
      {obj({{"id", "view.zoomIn"}, {"shortcut", "Cmd+S"}}),
       R"({"conflicts":["app.save","demo.save"],"shortcut":"Cmd+S"})"},
  };
  for (const Case& c : cases) {
    CommandResult r = run("window.setShortcut", c.args);
    EXPECT_EQ(r ? json::to_compact(*r) : fmt_command_error(r.error()), c.answer) << json::to_compact(c.args);
  }
  EXPECT_EQ(app.state.shortcuts.at("view.zoomIn"), "Cmd+S");
  (void)run("window.resetShortcuts");
  EXPECT_TRUE(app.state.shortcuts.empty());
}

TEST_F(UiActionsTest, SettingsMenuItemsAndHelp) {
  UiState& s = app.state;
  EXPECT_EQ(test::answer(run("app.language", obj({{"lang", "fr"}}))), test::answer(json::Value("fr")));
  EXPECT_EQ(test::answer(run("app.language")), test::answer(json::Value("")));
  EXPECT_EQ(error_of(run("app.flattener", obj({{"preset", "High"}}))), "unknown preset `High`");
  EXPECT_EQ(test::answer(run("app.flattener", obj({{"preset", 3}}))), test::answer(json::Value("")));
  s.hiddenMenuItems = {"File/Package…", "Edit/Copy", "File/Package…"};
  s.showFullMenus = true;
  (void)run("window.hideMenuItem", obj({{"item", "File/Package…"}}));
  EXPECT_EQ(s.hiddenMenuItems, (std::vector<std::string>{"Edit/Copy", "File/Package…"}));
  (void)run("window.hideMenuItem", obj({{"item", "Edit/Copy"}, {"hidden", false}}));
  EXPECT_EQ(s.hiddenMenuItems, (std::vector<std::string>{"File/Package…"}));
  EXPECT_FALSE(s.showFullMenus);
  EXPECT_EQ(error_of(run("window.hideMenuItem")), "missing item");

  s.pendingUrls.clear();
  (void)run("help.website");
  (void)run("help.website");
  EXPECT_EQ(test::answer(run("help.app", obj({{"app", "tindra-2"}}))),
            test::answer(obj({{"url", "https://kestrova.org/apps/tindra-2"}})));
  EXPECT_EQ(s.pendingUrls.size(), 3u);
  EXPECT_EQ(error_of(run("help.app", obj({{"app", "two words"}}))), "help.app: give `app` (e.g. \"tindra\")");
  EXPECT_EQ(test::answer(run("help.about", obj({{"tab", "models"}}))), test::answer(json::Value(true)));
  EXPECT_EQ(app.about_tab, 2);
  EXPECT_EQ(test::answer(run("help.about", obj({{"open", false}}))), test::answer(json::Value(false)));
  EXPECT_EQ(app.about_tab, 2);
  EXPECT_EQ(error_of(run("help.about", obj({{"tab", "credits"}}))),
            "help.about: unknown tab `credits` (about, contributors, models)");
}

// The Help menu opens the very addresses the engine's "app.links" answers.
TEST_F(UiActionsTest, TheHelpMenuOpensTheAddressesAppLinksAnswers) {
  Engine engine = engine_new();
  engine.commands = command_registry();
  const CommandResult links = run_command(engine, "app.links", json::Object{});
  ASSERT_TRUE(links) << error_of(links);
  ASSERT_EQ(links->as_object().size(), 3u);
  for (const auto& [action, key] :
       {std::pair{"help.website", "website"}, {"help.appPage", "appPage"}, {"help.github", "github"}}) {
    ASSERT_TRUE(links->find(key)) << key;
    EXPECT_EQ(test::answer(run(action)), test::answer(obj({{"url", *links->find(key)}}))) << action;
  }
}

TEST_F(UiActionsTest, DialogsNeedTheirDocumentState) {
  EXPECT_EQ(error_of(run("app.insertTableDialog", obj({{"bodyRows", 4}}))),
            "place the insertion point in a text frame to create a table");
  EXPECT_FALSE(app.open_dialog);
  EXPECT_EQ(error_of(run("app.rubyDialog")), "no document open");
  EXPECT_EQ(error_of(run("app.fittingOptions")), "select a frame with a placed graphic");
  (void)run("app.keyboardShortcuts");
  ASSERT_TRUE(app.open_dialog);
  EXPECT_EQ(app.open_dialog->values, obj({{"query", ""}, {"recording", ""}}));
  command("prefs.set", json::Value(obj({{"autocorrect", false}})));
  (void)run("app.preferences");
  ASSERT_TRUE(app.open_dialog);
  EXPECT_EQ(app.open_dialog->dialog, "preferences");
  const json::Value& form = app.open_dialog->values;
  EXPECT_EQ(form.find("section"), nullptr == nullptr ? form.find("section") : nullptr);
  EXPECT_EQ(*form.find("section"), json::Value("general"));
  EXPECT_EQ(*form.find("autocorrect"), json::Value(false));
  EXPECT_EQ(form.find("bg.start"), nullptr);  // no document, no document members
}

}  // namespace
}  // namespace pm
