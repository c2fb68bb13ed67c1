// A shortcut recorded in the Keyboard Shortcuts dialog is kept in "ui.json"
// and holds after a restart.

#include <gtest/gtest.h>

#include "app/settings/ui_file.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/input/shortcuts.h"

namespace pm {
namespace {

TEST(ShortcutRestart, ARecordedShortcutHoldsAfterARestart) {
  std::string saved;
  {
    Engine engine = engine_new();
    UiApp app{engine};
    json::Object args;
    args.insert_or_assign("id", json::Value("view.zoomIn"));
    args.insert_or_assign("shortcut", json::Value("Cmd+W"));
    ASSERT_TRUE(run_ui_command(app, "window.setShortcut", json::Value(std::move(args))).has_value());
    json::Object none;
    none.insert_or_assign("id", json::Value("view.zoomOut"));
    none.insert_or_assign("shortcut", json::Value(""));
    ASSERT_TRUE(run_ui_command(app, "window.setShortcut", json::Value(std::move(none))).has_value());
    saved = write_ui_state(app.state);
  }
  Engine engine = engine_new();
  UiApp app{engine};
  Result<UiState> state = read_ui_state(saved);
  ASSERT_TRUE(state.has_value());
  app.state = std::move(*state);
  EXPECT_EQ(effective_shortcut(app, "view.zoomIn"), std::optional<std::string>("Cmd+W"));
  // Removed, not back to its default.
  EXPECT_EQ(app.state.shortcuts["view.zoomOut"], "");
  EXPECT_EQ(effective_shortcut(app, "view.zoomOut"), std::nullopt);
}

}  // namespace
}  // namespace pm
