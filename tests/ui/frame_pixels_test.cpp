// The whole frame at 1440 × 900 on SDL's offscreen driver: the default
// layout (kept as a golden image), presentation mode, both levels of hidden
// panels, and a split view of a document shown at 150 %.

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "engine/engine.h"
#include "offscreen_window.h"
#include "screenshot_golden.h"
#include "ui/bars/app_bar.h"
#include "ui/canvas/canvas_frame.h"
#include "ui/canvas/canvas_view.h"
#include "ui/canvas/pointer/canvas_pointer.h"
#include "ui/frame/central_area.h"
#include "ui/frame/frame_layout.h"
#include "ui/lib/canvas_texture.h"
#include "ui/lib/fonts.h"
#include "ui/lib/gl_window.h"
#include "ui/lib/palette.h"
#include "ui/menus/menu_bar.h"
#include "ui_commands_fixture.h"

namespace pm::frame {
namespace {

const std::filesystem::path kGolden = "tests/data/ui/frame_default_layout.png";
const std::filesystem::path kMenuGolden = "tests/data/ui/frame_edit_menu_fr.png";

std::array<int, 3> rgb_at(const ui::Screenshot& shot, int x, int y) {
  const std::uint8_t* p = &shot.rgba[(std::size_t(y) * shot.width + x) * 4];
  return {p[0], p[1], p[2]};
}

class FramePixelsTest : public ::testing::Test, public test::UiCommandsFixture {
 protected:
  void SetUp() override {
    auto w = test::open_offscreen_ui_window();
    if (!w) GTEST_SKIP() << "no offscreen GL: " << w.error().message;
    window = std::move(*w);
    host.make_texture = make_gl_canvas_texture;
    host.render->worker_started = true;  // every image on this thread
    app.interface_ready = true;
    app.state.controlBar = true;
    sync_interface_language(app);  // as the application does before each frame
    command("tool.select");
    open_document(4, "Booklet");
  }
  // Runs three frames and keeps the last one's pixels.
  FrameRects frames() {
    FrameHooks hooks;
    hooks.app_bar_content = [](UiApp& a) {
      float right = 0;
      show_app_bar_home_cluster(a, right, AppBarEndInputs{}, BrandArt{}, [](UiApp& b) { show_menu_bar(b); });
    };
    FrameRects rects;
    for (int frame = 0; frame < 3; ++frame) {
      window->capture_frames(frame == 2);
      window->begin_frame();
      rects = show_ui_frame(app, host, hooks);
      window->end_frame();
    }
    return rects;
  }
  std::unique_ptr<ui::GlWindow> window;
  canvas::CanvasHost host;
};

TEST_F(FramePixelsTest, DefaultLayout) {
  const FrameRects r = frames();
  const ui::Screenshot& shot = window->last_frame();
  ASSERT_EQ(shot.width, 1440);
  ASSERT_EQ(shot.height, 900);
  const auto out = ui::testing::write_screenshot(shot, "frame_default_layout.png");
  ASSERT_TRUE(r.app_bar && r.control_bar && r.tools && r.dock && r.icon_column && r.status_bar);
  EXPECT_EQ(r.app_bar->height(), 43);
  EXPECT_EQ(r.control_bar->height(), 59);
  EXPECT_EQ(r.status_bar->height(), 17);
  EXPECT_EQ(r.tools->width(), 40);
  EXPECT_EQ(r.dock->width(), 253);
  EXPECT_EQ(r.icon_column->width(), 37);
  // The brand band over the bar's last 5 points, its first segment pink.
  EXPECT_EQ(rgb_at(shot, 20, 41), (std::array<int, 3>{255, 0, 186}));
  EXPECT_EQ(rgb_at(shot, 20, 36), (std::array<int, 3>{10, 15, 17}));
  // The control bar's fill at its right end.
  EXPECT_EQ(rgb_at(shot, 1400, 70), (std::array<int, 3>{13, 18, 20}));
  // The tab strip under the control bar, right of the tools.
  EXPECT_EQ(rgb_at(shot, 1000, 43 + 59 + 10), (std::array<int, 3>{18, 23, 26}));
  // The status bar's fill near its right end.
  EXPECT_EQ(rgb_at(shot, 1430, 893), (std::array<int, 3>{23, 29, 33}));
  ui::testing::expect_matches_golden(shot, out, kGolden);
}

// An open Edit menu in French and in English: below the bar with the band
// along the bar beside it, the rulers with their numbers, and the dock's
// icon column scrolling so that every panel is reachable.
TEST_F(FramePixelsTest, OpenEditMenuRulersAndDockColumn) {
  app.state.rulers = true;
  canvas::install_pointer_hooks(host);  // as the window does: the rulers and tool feedback
  command("edit.deselectAll");
  FrameHooks hooks;
  hooks.app_bar_content = [](UiApp& a) {
    float right = 0;
    show_app_bar_home_cluster(a, right, AppBarEndInputs{}, BrandArt{}, [](UiApp& b) { show_menu_bar(b); });
  };
  for (const std::string language : {"fr", ""}) {
    SCOPED_TRACE(language);
    app.state.language = language;
    sync_interface_language(app);
    // Press on the first title, then slide right until the Edit menu opens.
    std::vector<ui::InputEvent> input = {ui::PointerMoved{80, 21}};
    auto frame = [&](bool capture) {
      window->capture_frames(capture);
      window->begin_frame([&](ui::RawInput& raw) {
        raw.events.insert(raw.events.end(), input.begin(), input.end());
        input.clear();
      });
      show_ui_frame(app, host, hooks);
      window->end_frame();
    };
    frame(false);
    frame(false);
    input = {ui::PointerButton{80, 21, 0, true, {}}};
    frame(false);
    input = {ui::PointerButton{80, 21, 0, false, {}}};
    frame(false);
    for (float x = 80; x < 400 && open_menu_bar_title(window->context()) != "Edit"; x += 4) {
      input = {ui::PointerMoved{x, 21}};
      frame(false);
    }
    ASSERT_EQ(open_menu_bar_title(window->context()), "Edit");
    frame(false);
    frame(true);
    const ui::Screenshot& shot = window->last_frame();
    const auto out = ui::testing::write_screenshot(
        shot, language.empty() ? "frame_edit_menu_en.png" : "frame_edit_menu_fr.png");
    const ImGuiContext& g = window->context();
    ASSERT_FALSE(g.OpenPopupStack.empty());
    const ImGuiWindow* menu = g.OpenPopupStack.back().Window;
    ASSERT_NE(menu, nullptr);
    // Below the bar; the band runs along the bar's bottom, the menu under it.
    EXPECT_GE(menu->Pos.y, 43.0f);
    const int mx = int(menu->Pos.x) + 20;
    EXPECT_EQ(rgb_at(shot, 1300, 41), (std::array<int, 3>{166, 80, 62}));
    EXPECT_NE(rgb_at(shot, mx, int(menu->Pos.y) + 3), (std::array<int, 3>{255, 0, 186}));
    // Its first entry ("Annuler", "Undo") is drawn in its first row.
    int bright = 0;
    for (int y = int(menu->Pos.y) + 2; y < int(menu->Pos.y) + 24; ++y)
      for (int x = mx - 10; x < mx + 80; ++x) {
        const auto c = rgb_at(shot, x, y);
        bright += c[0] + c[1] + c[2] > 3 * 100;
      }
    EXPECT_GT(bright, 20);
    // Numbers on the top ruler, right of the menu: pixels brighter than the
    // ticks, which only the numbers' text colour reaches.
    ASSERT_TRUE(app.canvas_rect);
    const ScreenRect r = *app.canvas_rect;
    int numbers = 0;
    for (int y = int(r.y) - 14; y < int(r.y) - 2; ++y)
      for (int x = int(menu->Pos.x + menu->Size.x) + 4; x < int(r.x + r.width) - 2; ++x) {
        const auto c = rgb_at(shot, x, y);
        numbers += c[0] + c[1] + c[2] > 3 * 125;
      }
    EXPECT_GT(numbers, 10);
    // The icon column scrolls: its last panels are reachable.
    const ImGuiWindow* icons = nullptr;
    for (const ImGuiWindow* w : g.Windows)
      if (std::string_view(w->Name).find("icon_scroll") != std::string_view::npos) icons = w;
    ASSERT_NE(icons, nullptr);
    EXPECT_GT(icons->ScrollMax.y, 0.0f);
    EXPECT_LE(icons->Pos.y + icons->Size.y, 900.0f - 17.0f + 0.5f);
    if (!language.empty()) ui::testing::expect_matches_golden(shot, out, kMenuGolden);
    // Close the menu before the next language.
    input = {ui::KeyEvent{ui::Key::Escape, true, false, {}}};
    frame(false);
    input = {ui::KeyEvent{ui::Key::Escape, false, false, {}}};
    frame(false);
    frame(false);
    EXPECT_FALSE(open_menu_bar_title(window->context()));
  }
}

TEST_F(FramePixelsTest, PresentationAndHiddenPanels) {
  struct Case {
    const char* file;
    ScreenMode mode;
    std::uint8_t hidden;
    float central_x0, central_x1, central_y0;
  };
  const Case cases[] = {
      {"frame_presentation.png", ScreenMode::Presentation, 0, 0, 1440, 0},
      {"frame_hidden_all.png", ScreenMode::Normal, 1, 0, 1440, 43},
      {"frame_hidden_but_tools.png", ScreenMode::Normal, 2, 40, 1440, 43},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    app.state.screenMode = c.mode;
    app.state.hiddenPanels = c.hidden;
    const FrameRects r = frames();
    const ui::Screenshot& shot = window->last_frame();
    ui::testing::write_screenshot(shot, c.file);
    ASSERT_TRUE(r.central);
    EXPECT_EQ(r.central->x0, c.central_x0);
    EXPECT_EQ(r.central->x1, c.central_x1);
    EXPECT_EQ(r.central->y0, c.central_y0);
    EXPECT_FALSE(r.control_bar);
    EXPECT_FALSE(r.dock);
    if (c.mode == ScreenMode::Presentation) {
      EXPECT_EQ(rgb_at(shot, 20, 41), (std::array<int, 3>{0, 0, 0}));  // no band, black around the page
      EXPECT_EQ(rgb_at(shot, 1430, 893), (std::array<int, 3>{0, 0, 0}));
    } else {
      EXPECT_EQ(rgb_at(shot, 20, 41), (std::array<int, 3>{255, 0, 186}));
    }
  }
}

TEST_F(FramePixelsTest, SplitOfA150PercentDocument) {
  frames();  // fitted once
  canvas::set_zoom(app, 1.5);
  ASSERT_EQ(canvas::active_canvas_view(app)->zoom, 1.5);
  app.split_view = true;
  const FrameRects r = frames();
  ui::testing::write_screenshot(window->last_frame(), "frame_split_150.png");
  const std::uint64_t uid = engine.docs[0].uid;
  const CanvasViewRecord& second = app.canvas_views.at(uid | (std::uint64_t{1} << 63));
  EXPECT_EQ(second.zoom, 1.5);
  EXPECT_EQ(app.canvas_views.at(uid).zoom, 1.5);
  // The divider: two points of the field colour at the centre of the area.
  const int m = int(std::round((r.central->x0 + r.central->x1) / 2));
  EXPECT_EQ(rgb_at(window->last_frame(), m, 600), (std::array<int, 3>{10, 15, 17}));
  // The tab reads the installed pane's zoom.
  app.state.screenMode = ScreenMode::Preview;
  EXPECT_EQ(document_tab_label("Booklet", false, 100 * canvas::active_canvas_view(app)->zoom, true, true),
            "Booklet @ 150% [Preview]");
}

}  // namespace
}  // namespace pm::frame
