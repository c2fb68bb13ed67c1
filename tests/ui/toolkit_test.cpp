#include "ui/lib/toolkit.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <atomic>
#include <string>
#include <vector>

#include "ui/app_state.h"
#include "ui/lib/palette.h"
#include "ui_test_context.h"
#include "widget_harness.h"

namespace pm::ui {
namespace {

using testing::UiTestContext;

// Installs a hook for one test and removes it after.
struct HookGuard {
  explicit HookGuard(TextHook hook) { install_text_hook(std::move(hook)); }
  ~HookGuard() { install_text_hook({}); }
};

TextHook french_window(std::vector<std::string>* seen) {
  return [seen](std::string_view text) -> std::optional<std::string> {
    if (seen) seen->emplace_back(text);
    if (text == "Window:") return std::string("Fenêtre\u00A0:");
    return std::nullopt;
  };
}

TEST(TextHook, ReplacesOnlyWhatTheHookAnswers) {
  EXPECT_EQ(apply_text_hook("Window:"), "Window:");  // no hook
  std::vector<std::string> seen;
  HookGuard guard(french_window(&seen));
  EXPECT_EQ(apply_text_hook("Window:"), "Fenêtre\u00A0:");
  EXPECT_EQ(apply_text_hook("Pages"), "Pages");
  // An empty text is never looked up.
  EXPECT_EQ(apply_text_hook(""), "");
  EXPECT_EQ(seen, (std::vector<std::string>{"Window:", "Pages"}));
}

TEST(TextHook, RunsWithoutTheSlotLock) {
  // A hook that replaces itself would deadlock if the slot stayed locked.
  std::atomic<int> calls = 0;
  HookGuard guard([&calls](std::string_view) -> std::optional<std::string> {
    ++calls;
    install_text_hook([](std::string_view) -> std::optional<std::string> { return std::string("second"); });
    return std::string("first");
  });
  EXPECT_EQ(apply_text_hook("a"), "first");
  EXPECT_EQ(apply_text_hook("a"), "second");
  EXPECT_EQ(calls, 1);
}

TEST(TextHook, WrappersShowTheReplacementAndKeepTheirIds) {
  UiTestContext ui;
  std::vector<std::string> seen;
  float plain_width = 0, hooked_width = 0;
  ImGuiID plain_id = 0, hooked_id = 0;
  ui.begin_frame();
  plain_width = label("Window:").size().x;
  plain_id = button("Window:##bar").id;
  ui.end_frame();
  {
    HookGuard guard(french_window(&seen));
    ui.begin_frame();
    hooked_width = label("Window:").size().x;
    hooked_id = button("Window:##bar").id;
    EXPECT_FLOAT_EQ(hooked_width, ImGui::CalcTextSize("Fenêtre\u00A0:").x);
    menu_item("Window:");
    selectable("Window:", false);
    bool on = false;
    checkbox("Window:", &on);
    ui.end_frame();
  }
  EXPECT_FLOAT_EQ(plain_width, ImGui::CalcTextSize("Window:").x);
  EXPECT_NE(plain_width, hooked_width);
  EXPECT_EQ(plain_id, hooked_id);  // translating a label does not change its widget's id
  // The "##" part is never shown nor looked up.
  EXPECT_EQ(seen, (std::vector<std::string>(5, "Window:")));
}

TEST(Popups, APopupOpenedNearAnEdgeStaysInsideTheWindow) {
  test::WidgetHarness ui;  // 800 x 600
  bool opened = false;
  ImRect shown;
  auto body = [&] {
    if (!opened) {
      ImGui::SetNextWindowPos(ImVec2(760, 580));
      ImGui::OpenPopup("edge_menu");
      opened = true;
    }
    if (ImGui::BeginPopup("edge_menu")) {
      keep_popup_inside_window();
      ImGui::Dummy(ImVec2(240, 120));
      shown = ImGui::GetCurrentWindow()->Rect();
      ImGui::EndPopup();
    }
  };
  ui.frames(4, body);
  EXPECT_LE(shown.Max.x, 800.0f);
  EXPECT_LE(shown.Max.y, 600.0f);
  EXPECT_GT(shown.GetWidth(), 240.0f);
}

TEST(Popups, AClickOutsideAnOpenPopupClosesItAndReachesWhatIsUnderIt) {
  test::WidgetHarness ui;
  bool opened = false, open = false;
  int clicks = 0;
  auto body = [&] {
    let_clicks_outside_popups_through();
    if (ImGui::Button("under", ImVec2(100, 40))) ++clicks;
    if (!opened) {
      ImGui::SetNextWindowPos(ImVec2(300, 300));
      ImGui::OpenPopup("menu");
      opened = true;
    }
    open = ImGui::BeginPopup("menu");
    if (open) {
      ImGui::Dummy(ImVec2(120, 60));
      ImGui::EndPopup();
    }
  };
  ui.frames(3, body);
  ASSERT_TRUE(open);
  ui.click(ImVec2(50, 30), body);
  ui.frame(body);
  EXPECT_FALSE(open);
  EXPECT_EQ(clicks, 1);
}

TEST(TempMemory, KeepsStringsAndTypedValuesPerContext) {
  UiTestContext ui(false);
  ImGuiContext& ctx = ui.ctx();
  ImGuiID a = global_id("a"), b = global_id("b");
  EXPECT_EQ(memory_get_temp_string(ctx, a), std::nullopt);
  memory_insert_temp_string(ctx, a, "12,5");
  memory_insert_temp_string(ctx, a, "13");
  EXPECT_EQ(memory_get_temp_string(ctx, a), "13");
  memory_insert_temp(ctx, b, 4.5);
  EXPECT_EQ(memory_get_temp<double>(ctx, b), 4.5);
  EXPECT_EQ(memory_get_temp<int>(ctx, b), std::nullopt);  // another type
  EXPECT_EQ(memory_get_temp_string(ctx, b), std::nullopt);
  memory_remove_temp(ctx, a);
  memory_remove_temp(ctx, a);  // nothing there: nothing happens
  EXPECT_EQ(memory_get_temp_string(ctx, a), std::nullopt);
  EXPECT_EQ(memory_get_temp<double>(ctx, b), 4.5);

  auto shared = memory_shared<std::vector<int>>(ctx, global_id("list"));
  shared->push_back(7);
  EXPECT_EQ(*memory_shared<std::vector<int>>(ctx, global_id("list")), std::vector<int>{7});

  UiTestContext other(false);
  EXPECT_EQ(memory_get_temp<double>(other.ctx(), b), std::nullopt);
}

TEST(TempMemory, GoesWithItsContext) {
  // A new context may reuse a destroyed one's address: it must start empty.
  for (int round = 0; round < 3; ++round) {
    UiTestContext ui(false);
    EXPECT_EQ(memory_get_temp_string(ui.ctx(), global_id("kept")), std::nullopt) << round;
    memory_insert_temp_string(ui.ctx(), global_id("kept"), "value");
  }
}

TEST(TempMemory, PaletteIsAbsentUntilStored) {
  UiTestContext ui(false);
  EXPECT_EQ(ui_palette(ui.ctx()), std::nullopt);
  UiPalette palette = palette_for_theme(UiTheme::Dark);
  set_ui_palette(ui.ctx(), palette);
  EXPECT_EQ(ui_palette(ui.ctx()), palette);
  EXPECT_EQ(palette_color(palette, palette_slot::text), IM_COL32(0xE9, 0xE7, 0xE0, 0xFF));
}

TEST(WidgetIds, DependOnSeedAndText) {
  EXPECT_EQ(ahash_str_seeded(1, "zoom"), ahash_str_seeded(1, "zoom"));
  EXPECT_NE(ahash_str_seeded(1, "zoom"), ahash_str_seeded(2, "zoom"));
  EXPECT_NE(ahash_str_seeded(1, "zoom"), ahash_str_seeded(1, "zoom2"));
}

}  // namespace
}  // namespace pm::ui
