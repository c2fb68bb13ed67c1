// The whole frame at 1440 × 900 on SDL's offscreen driver over the real
// engine, in English and in French, with the pointer driven as a user's:
// a justified paragraph's alignment buttons, the Glyphs panel, an open
// submenu beside its parent's arrow, the generic Rotate form and the page
// thumbnail menu opened at the dock's right edge. Each shot is written for a
// look (ui::testing::write_screenshot) and checked for what it must show.

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <map>

#include "engine/engine.h"
#include "engine/runner.h"
#include "offscreen_window.h"
#include "screenshot_golden.h"
#include "ui/app_state.h"
#include "ui/bars/app_bar.h"
#include "ui/canvas/pointer/canvas_pointer.h"
#include "ui/frame/frame_layout.h"
#include "ui/menus/menu_bar.h"
#include "ui/shared/panel_support.h"
#include "ui/widgets/widget_core.h"
#include "ui/widgets/widgets.h"

namespace pm {
namespace {

class WindowFaultsPixelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto w = test::open_offscreen_app_window();
    if (!w) GTEST_SKIP() << "no offscreen GL: " << w.error().message;
    window = std::move(*w);
    test::attach_gl_canvas_host(app, host);
    canvas::install_pointer_hooks(host);
    app.state.controlBar = true;
    props::install_control_rect_recorder([this](std::string_view salt, ImVec2 min, ImVec2 max) {
      rects[std::string(salt)] = ImRect(min, max);
    });
    hooks.app_bar_content = [](UiApp& a) {
      float right = 0;
      show_app_bar_home_cluster(a, right, AppBarEndInputs{}, BrandArt{}, [](UiApp& b) { show_menu_bar(b); });
    };
    run("file.new", R"({"pages": 4, "facingPages": true})");
    const json::Value made = run("frame.create", R"({"rect": [80, 80, 400, 300], "content": "text",
      "text": "A justified paragraph whose lines run from the left edge of the frame to its right edge."})");
    frame_id = made.find("id") ? made.find("id")->as_u64() : 0;
  }
  void TearDown() override {
    props::install_control_rect_recorder({});
    ui::install_text_hook({});
    set_french_interface(false);
  }
  json::Value run(std::string_view id, std::string_view args) {
    auto parsed = json::parse(args);
    CommandResult r = run_ui_command(app, id, parsed ? *parsed : json::Value(json::Object{}));
    EXPECT_TRUE(r.has_value()) << id;
    return r ? *r : json::Value();
  }
  void language(std::string_view lang) {
    app.state.language = std::string(lang);
    sync_interface_language(app);
  }
  // One frame with `input`; the pixels kept when `capture`.
  void frame(std::vector<ui::InputEvent> input = {}, bool capture = false) {
    window->capture_frames(capture);
    window->begin_frame([&](ui::RawInput& raw) {
      raw.events.insert(raw.events.end(), input.begin(), input.end());
      input.clear();
    });
    last = frame::show_ui_frame(app, host, hooks);
    window->end_frame();
  }
  const ui::Screenshot& shot(const std::string& name, std::string_view lang) {
    frame();
    frame({}, true);
    const ui::Screenshot& s = window->last_frame();
    (void)ui::testing::write_screenshot(s, name + (lang.empty() ? "_en.png" : "_fr.png"));
    return s;
  }
  void click(float x, float y, int button = 0) {
    frame({ui::PointerMoved{x, y}});
    frame({ui::PointerButton{x, y, button, true, {}}});
    frame({ui::PointerButton{x, y, button, false, {}}});
  }
  void escape() {
    frame({ui::KeyEvent{ui::Key::Escape, true, false, {}}});
    frame({ui::KeyEvent{ui::Key::Escape, false, false, {}}});
    frame();
  }
  ImGuiContext& g() { return window->context(); }

  Engine engine = engine_new();
  UiApp app{engine};
  std::unique_ptr<ui::GlWindow> window;
  canvas::CanvasHost host;
  frame::FrameHooks hooks;
  frame::FrameRects last;
  std::map<std::string, ImRect> rects;
  std::uint64_t frame_id = 0;
};

int count_in(const ui::Screenshot& s, const ImRect& r, const Rgba8& c) {
  int n = 0;
  for (int y = std::max(0, int(r.Min.y)); y < std::min(s.height, int(r.Max.y)); ++y)
    for (int x = std::max(0, int(r.Min.x)); x < std::min(s.width, int(r.Max.x)); ++x) {
      const std::uint8_t* p = &s.rgba[(std::size_t(y) * s.width + x) * 4];
      n += std::abs(p[0] - c.r) < 4 && std::abs(p[1] - c.g) < 4 && std::abs(p[2] - c.b) < 4;
    }
  return n;
}

TEST_F(WindowFaultsPixelsTest, AJustifiedParagraphsAlignmentButtons) {
  run("selection.set", "{\"ids\": [" + std::to_string(frame_id) + "]}");
  run("type.align", R"({"align": "fullyJustified"})");
  const Rgba8 fill = widget_palette()[palette_slot::selected_fill];
  for (std::string_view lang : {"", "fr"}) {
    language(lang);
    rects.clear();
    frame();
    const ui::Screenshot& s = shot("window_align_justified", lang);
    ASSERT_TRUE(rects.count("palign-justify-all") && rects.count("palign-left")) << lang;
    EXPECT_GT(count_in(s, rects["palign-justify-all"], fill), 20) << lang;
    EXPECT_EQ(count_in(s, rects["palign-left"], fill), 0) << lang;
  }
}

TEST_F(WindowFaultsPixelsTest, TheGlyphsPanel) {
  app.state.openPanel = "glyphs";
  for (std::string_view lang : {"", "fr"}) {
    language(lang);
    frame();
    (void)shot("window_glyphs_panel", lang);
    ASSERT_TRUE(last.flyout) << lang;
  }
}

TEST_F(WindowFaultsPixelsTest, AnOpenSubmenuBesideItsArrow) {
  for (std::string_view lang : {"", "fr"}) {
    language(lang);
    // Press on the first title, slide right until Layout opens, then down
    // onto its first entry, the Pages submenu.
    click(80, 21);
    for (float x = 80; x < 500 && open_menu_bar_title(g()) != "Layout"; x += 8)
      frame({ui::PointerMoved{x, 21}});
    ASSERT_EQ(open_menu_bar_title(g()), "Layout") << lang;
    const ImGuiWindow* menu = g().OpenPopupStack.back().Window;
    ASSERT_NE(menu, nullptr);
    const float x = menu->Pos.x + 40;
    for (float y = menu->Pos.y + 4; y < menu->Pos.y + 40 && g().OpenPopupStack.Size < 2; y += 2)
      for (int i = 0; i < 3; ++i) frame({ui::PointerMoved{x, y}});
    ASSERT_EQ(g().OpenPopupStack.Size, 2) << lang;
    const ui::Screenshot& s = shot("window_layout_pages_submenu", lang);
    (void)s;
    const ImGuiWindow* parent = g().OpenPopupStack[0].Window;
    const ImGuiWindow* sub = g().OpenPopupStack[1].Window;
    ASSERT_TRUE(parent && sub);
    // The submenu opens beside its parent, clear of the parent's arrow column.
    EXPECT_GE(sub->Pos.x, parent->Pos.x + parent->Size.x - ui::kMenuPadding.x - 1) << lang;
    escape();
    escape();
  }
}

TEST_F(WindowFaultsPixelsTest, TheGenericRotateForm) {
  run("selection.set", "{\"ids\": [" + std::to_string(frame_id) + "]}");
  for (std::string_view lang : {"", "fr"}) {
    language(lang);
    activate_menu_entry(app, "transform.rotate", json::Value());
    ASSERT_TRUE(app.open_dialog) << lang;
    EXPECT_EQ(app.open_dialog->dialog, "cmd:transform.rotate");
    (void)shot("window_rotate_form", lang);
    app.open_dialog.reset();
    frame();
  }
}

TEST_F(WindowFaultsPixelsTest, ThePageMenuOpenedAtTheDocksRightEdgeStaysInTheWindow) {
  app.state.dockTab = "pages";
  frame();
  frame();
  ASSERT_TRUE(last.dock);
  // The right-hand page of spread 2–3 (index 2), right of the dock's centre.
  ASSERT_TRUE(rects.count("page2"));
  const ImVec2 page = rects["page2"].GetCenter();
  EXPECT_GT(page.x, (last.dock->x0 + last.dock->x1) / 2);
  for (std::string_view lang : {"", "fr"}) {
    language(lang);
    // A click on the dock's empty bottom closes the menu of the language before.
    click(last.dock->x0 + 100, last.dock->y1 - 60);
    click(page.x, page.y, 1);
    ASSERT_FALSE(g().OpenPopupStack.empty()) << lang;
    auto target =
        ui::memory_get_temp<std::pair<std::size_t, std::size_t>>(g(), ui::global_id("page_menu_target"));
    ASSERT_TRUE(target);
    EXPECT_EQ(target->first, 2u);
    (void)shot("window_page_menu", lang);
    const ImGuiWindow* menu = g().OpenPopupStack.back().Window;
    ASSERT_NE(menu, nullptr);
    EXPECT_LE(menu->Pos.x + menu->Size.x, 1440.0f) << lang;
    EXPECT_LE(menu->Pos.y + menu->Size.y, 900.0f) << lang;
  }
}

// The Properties panel's style list with two styles: no frame shows its
// popup taller than its rows (the list's scroll limit while it is measured).
TEST_F(WindowFaultsPixelsTest, AShortStyleListMakesAShortPopup) {
  run("selection.set", "{\"ids\": [" + std::to_string(frame_id) + "]}");
  run("style.paragraph.create", R"({"name": "Body"})");
  frame();
  frame();
  ASSERT_TRUE(rects.count("text_style_box"));
  const ImRect box = rects["text_style_box"];
  const ImVec2 at(box.Max.x - 8, box.GetCenter().y);
  std::vector<std::vector<ui::InputEvent>> steps{{ui::PointerMoved{at.x, at.y}},
                                                 {ui::PointerButton{at.x, at.y, 0, true, {}}},
                                                 {ui::PointerButton{at.x, at.y, 0, false, {}}}};
  steps.resize(8);
  int shown = 0;
  for (std::vector<ui::InputEvent>& input : steps) {
    frame(std::move(input));
    if (g().OpenPopupStack.empty() || !g().OpenPopupStack.back().Window) continue;
    const ImGuiWindow* popup = g().OpenPopupStack.back().Window;
    if (popup->Hidden) continue;
    ++shown;
    EXPECT_LT(popup->Size.y, 90.0f) << "frame " << shown;
  }
  EXPECT_GT(shown, 2);
  (void)shot("window_style_list", "");
}

}  // namespace
}  // namespace pm
