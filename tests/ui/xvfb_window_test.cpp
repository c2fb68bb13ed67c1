// The whole frame under Xvfb at 1440 × 900 with real X input from xdotool,
// as a new user meets it: each menu title opens its own menu (a pixel probe
// of its first entry below the title), Ctrl+N with its dialog not built
// shows nothing and leaves Ctrl+S working, Escape closes an open dialog,
// and Ctrl+W on a changed document asks first, Cancel keeping it. Skipped
// when Xvfb or xdotool is missing.

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <array>
#include <chrono>
#include <thread>

#include "engine/engine.h"
#include "ui/bars/app_bar.h"
#include "ui/canvas/canvas_frame.h"
#include "ui/dialogs/document/close_prompt.h"
#include "ui/frame/frame_layout.h"
#include "ui/input/held_input.h"
#include "ui/input/shortcuts.h"
#include "ui/lib/canvas_texture.h"
#include "ui/lib/fonts.h"
#include "ui/lib/gl_window.h"
#include "ui/lib/palette.h"
#include "ui/menus/menu_bar.h"
#include "ui_commands_fixture.h"
#include "xvfb_server.h"

namespace pm {
namespace {

class XvfbWindowTest : public ::testing::Test, public test::UiCommandsFixture {
 protected:
  void SetUp() override {
    if (!test::have_program("Xvfb") || !test::have_program("xdotool"))
      GTEST_SKIP() << "Xvfb or xdotool is not installed";
    xvfb_ = std::make_unique<test::XvfbServer>("1440x900x24");
    if (!xvfb_->ready()) GTEST_SKIP() << xvfb_->failure();
    display_env_.emplace(xvfb_->display());
    ui::GlWindowOptions o;
    o.title = "pm-xvfb-window";
    o.video_driver = "x11";
    auto w = ui::GlWindow::open(o);
    if (!w) GTEST_SKIP() << "no window under Xvfb: " << w.error().message;
    window_ = std::move(*w);
    ui::setup_ui_fonts(window_->context(), "");
    window_->reload_fonts();
    ui::set_ui_palette(window_->context(), palette_for_theme(UiTheme::Dark));
    host_.make_texture = make_gl_canvas_texture;
    host_.render->worker_started = true;
    app.interface_ready = true;
    command("tool.select");
    command("file.save");
    command("file.close", json::Value(), "Cmd+W");
    command("file.activate");
    sync_interface_language(app);
    frames(10);
    window_id_ =
        test::run_output("DISPLAY=" + xvfb_->display() + " xdotool search --name pm-xvfb-window | head -1");
    ASSERT_FALSE(window_id_.empty());
    xdotool("windowmove " + window_id_ + " 0 0");
    xdotool("windowfocus --sync " + window_id_);
    frames(10);
  }
  void TearDown() override {
    window_.reset();
    xvfb_.reset();
    display_env_.reset();
  }
  void xdotool(const std::string& args) {
    ASSERT_EQ(std::system(("DISPLAY=" + xvfb_->display() + " xdotool " + args + " >/dev/null 2>&1").c_str()),
              0)
        << args;
  }
  // Frames as the application runs them: input, shortcuts, the interface.
  void frames(int n, bool capture = false) {
    frame::FrameHooks hooks;
    hooks.app_bar_content = [](UiApp& a) {
      float right = 0;
      show_app_bar_home_cluster(a, right, AppBarEndInputs{}, BrandArt{}, [](UiApp& b) { show_menu_bar(b); });
    };
    for (int i = 0; i < n; ++i) {
      window_->capture_frames(capture && i == n - 1);
      window_->begin_frame([this](ui::RawInput& raw) { filter_raw_input(app, raw); });
      dispatch_shortcuts(app, window_->context());
      rects_ = frame::show_ui_frame(app, host_, hooks);
      window_->end_frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  std::array<int, 3> pixel(int x, int y) const {
    const ui::Screenshot& shot = window_->last_frame();
    const std::uint8_t* p = &shot.rgba[(std::size_t(y) * std::size_t(shot.width) + std::size_t(x)) * 4];
    return {p[0], p[1], p[2]};
  }
  // Pixels of the box brighter than the menus' fill: the text drawn there.
  int text_pixels(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const auto c = pixel(x, y);
        if (c[0] + c[1] + c[2] > 3 * 100) ++n;
      }
    return n;
  }
  std::string open_title() { return open_menu_bar_title(window_->context()).value_or(""); }

  std::unique_ptr<test::XvfbServer> xvfb_;
  std::unique_ptr<ui::GlWindow> window_;
  canvas::CanvasHost host_;
  frame::FrameRects rects_;
  std::optional<test::ScopedDisplay> display_env_;
  std::string window_id_;
};

TEST_F(XvfbWindowTest, EachMenuTitleOpensItsOwnMenu) {
  open_document(2, "Booklet");
  frames(5);
  // Click along the bar, closing each menu with Escape: every title opens
  // its own menu, in order, and its first entry is drawn just below the
  // bar under that title, with the band still visible beside the menu.
  std::vector<std::string> seen;
  for (int x = 74; x < 700 && seen.size() < 9; x += 8) {
    xdotool("mousemove " + std::to_string(x) + " 21 click 1");
    frames(5, true);
    const std::string title = open_title();
    if (!title.empty() && (seen.empty() || seen.back() != title)) {
      SCOPED_TRACE(title);
      seen.push_back(title);
      EXPECT_GT(text_pixels(x, 45, x + 110, 66), 20);
      EXPECT_EQ(pixel(1300, 41), (std::array<int, 3>{166, 80, 62}));
    }
    if (!title.empty()) {
      xdotool("key Escape");
      // The key reaches the window when the server delivers it: on a busy
      // machine that may be several frames later.
      frames(3);
      for (int i = 0; i < 100 && !open_title().empty(); ++i) frames(1);
      EXPECT_EQ(open_title(), "");
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"File", "Edit", "Layout", "Type", "Object", "Table", "View",
                                            "Window", "Help"}));
}

TEST_F(XvfbWindowTest, CtrlNShowsNewDocumentEscapeClosesItAndCtrlSStillSaves) {
  engine.docs[open_document()].path = "/w/saved.kvbe";
  frames(5);
  xdotool("key ctrl+n");
  frames(6);
  ASSERT_TRUE(app.open_dialog);
  EXPECT_EQ(app.open_dialog->dialog, "newDocument");
  EXPECT_NE(ImGui::GetTopMostPopupModal(), nullptr);
  xdotool("key Escape");
  frames(6);
  EXPECT_FALSE(app.open_dialog);
  EXPECT_EQ(ImGui::GetTopMostPopupModal(), nullptr);
  xdotool("key ctrl+s");
  frames(6);
  EXPECT_EQ(calls_of("file.save").size(), 1u);
}

TEST_F(XvfbWindowTest, EscapeClosesAnOpenDialog) {
  open_document();
  open_ui_dialog(app, "frameSize");
  frames(3);
  xdotool("key Escape");
  frames(6);
  EXPECT_FALSE(app.open_dialog);
}

TEST_F(XvfbWindowTest, CtrlWOnAChangedDocumentAsksAndCancelKeepsIt) {
  const std::size_t doc = open_document();
  engine.docs[doc].saved = share(Document(*engine.docs[doc].document));
  app.state.language = "fr";
  sync_interface_language(app);
  frames(5);
  xdotool("key ctrl+w");
  frames(6);
  ASSERT_TRUE(app.close_prompt);
  ImGuiWindow* modal = ImGui::GetTopMostPopupModal();
  ASSERT_NE(modal, nullptr);
  // "Annuler" is the last of the three buttons along the window's bottom.
  const ImGuiStyle& style = ImGui::GetStyle();
  float x = modal->Pos.x + style.WindowPadding.x;
  for (const char* label : {"Enregistrer", "Ne pas enregistrer"})
    x += ImGui::CalcTextSize(label).x + 2 * style.FramePadding.x + style.ItemSpacing.x;
  x += 10;
  const float y = modal->Pos.y + modal->Size.y - style.WindowPadding.y - ImGui::GetFrameHeight() / 2;
  xdotool("mousemove " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " click 1");
  frames(6);
  EXPECT_FALSE(app.close_prompt);
  EXPECT_TRUE(calls_of("file.close").empty());
  ASSERT_EQ(engine.docs.size(), 1u);
  EXPECT_TRUE(engine.docs[0].unsaved());
}

}  // namespace
}  // namespace pm
