// The Layers, Conditional Text, Tags, Book, Library and Scripts panels as
// the dock and the flyout draw them, over the real commands, with no
// document open: each shows its empty state and touches no status line.

#include <gtest/gtest.h>

#include <functional>

#include "engine/engine.h"
#include "panel_probe.h"
#include "ui/app_state.h"
#include "ui/frame/frame_layout.h"
#include "widget_harness.h"

namespace pm {
namespace {

TEST(PanelBodies, WithoutADocumentEachShowsItsEmptyState) {
  Engine engine = engine_new();
  UiApp app{engine};
  app.state.language = "";
  app.french = false;
  test::WidgetHarness ui;
  struct Case {
    const char* panel;
    std::vector<std::string> shown;  // every text shown, in order
  };
  app.state.scripts.clear();
  const std::vector<Case> cases = {
      {"layers", {}},
      {"conditions", {}},
      {"tags", {}},
      {"book", {"New Book…", "Open…", "No book open."}},
      {"library",
       {"Conveyor (0)", "Collect objects with the Content Collector (B); place them with the Content Placer.",
        "New Library…", "Open…", "No library open."}},
      {"scripts", {"No scripts. Add one below.", "Run", "New", "Load…", "Delete"}},
  };
  for (const Case& c : cases) {
    test::ShownTexts shown;
    ui.frame([&] {
      if (std::string_view(c.panel) == "layers") {
        app.state.dockTab = "layers";
        frame::show_dock_tab_body(app);
      } else {
        frame::show_panel_body(app, c.panel);
      }
    });
    std::vector<std::string> texts = shown.all();
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    EXPECT_EQ(texts, c.shown) << c.panel;
    EXPECT_EQ(app.status_message, "") << c.panel;
  }
}

}  // namespace
}  // namespace pm
