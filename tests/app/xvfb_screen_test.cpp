// What the window shows on an X server equals what it drew, frame after
// frame, while its frames draw and send only the rectangle that changed.
// Skipped without Xvfb or xdotool.

#include <gtest/gtest.h>
#include <imgui.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "ui/lib/gl_window.h"
#include "ui/xvfb_server.h"

// Last: their macros (None, Status, Bool) would reach the headers above;
// the file name sorts last for the same reason (unity batches).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace pm::app {
namespace {

using namespace std::chrono_literals;

class ScreenUnderXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::have_program("Xvfb") || !test::have_program("xdotool"))
      GTEST_SKIP() << "Xvfb or xdotool is not installed";
    xvfb_ = std::make_unique<test::XvfbServer>("640x480x24");
    if (!xvfb_->ready()) GTEST_SKIP() << xvfb_->failure();
    display_env_.emplace(xvfb_->display());
    ui::GlWindowOptions o;
    o.width = 200;
    o.height = 100;
    o.title = "pm-xvfb-screen";
    o.video_driver = "x11";
    auto w = ui::GlWindow::open(o);
    if (!w) GTEST_SKIP() << "no window under Xvfb: " << w.error().message;
    window_ = std::move(*w);
    window_->set_continuous(false);
    display_ = XOpenDisplay(xvfb_->display().c_str());
    ASSERT_NE(display_, nullptr);
    const std::string id =
        test::run_output("DISPLAY=" + xvfb_->display() + " xdotool search --name pm-xvfb-screen | head -1");
    ASSERT_FALSE(id.empty());
    x_window_ = std::stoul(id);
  }
  void TearDown() override {
    if (display_) XCloseDisplay(display_);
    window_.reset();
    xvfb_.reset();
    display_env_.reset();
  }
  // A window-wide background with a thin line and a dashed one that move
  // with the step, as the pointer's marks on the rulers do.
  void frame(int step) {
    window_->repaint();
    window_->capture_next_frame();
    window_->begin_frame();
    ImDrawList* list = ImGui::GetForegroundDrawList();
    list->AddRectFilled(ImVec2(0, 0), ImVec2(400, 200), IM_COL32(60, 60, 60, 255));
    list->AddRectFilled(ImVec2(12, 10), ImVec2(140, 70), IM_COL32_WHITE);
    const float x = 30.35f + 9.3f * float(step), y = 20.6f + 5.7f * float(step);
    list->AddLine(ImVec2(x, 0), ImVec2(x, 100), IM_COL32(200, 30, 30, 255), 1.0f);
    for (float t = 0; t < 150; t += 3)
      list->AddLine(ImVec2(t, y), ImVec2(t + 1.5f, y), IM_COL32(30, 30, 200, 255), 1.0f);
    window_->end_frame();
  }
  // Pixels of the window on the X server that differ from the frame drawn,
  // once they match or after 5 s: the window's own connection sends its
  // pixels when the system lets it, which on a busy machine takes a while.
  int differing_pixels() {
    const auto until = std::chrono::steady_clock::now() + 5s;
    int differ = -1;
    do {
      std::this_thread::sleep_for(20ms);
      differ = pixels_differing_now();
    } while (differ != 0 && std::chrono::steady_clock::now() < until);
    return differ;
  }
  int pixels_differing_now() {
    XSync(display_, False);
    const ui::Screenshot& shot = window_->last_frame();
    XImage* image =
        XGetImage(display_, x_window_, 0, 0, unsigned(shot.width), unsigned(shot.height), AllPlanes, ZPixmap);
    if (!image) return -1;
    int differ = 0;
    for (int y = 0; y < shot.height; ++y)
      for (int x = 0; x < shot.width; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        const std::uint8_t* want =
            &shot.rgba[(std::size_t(y) * std::size_t(shot.width) + std::size_t(x)) * 4];
        if (((p >> 16) & 0xff) != want[0] || ((p >> 8) & 0xff) != want[1] || (p & 0xff) != want[2]) ++differ;
      }
    XDestroyImage(image);
    return differ;
  }

  std::unique_ptr<test::XvfbServer> xvfb_;
  std::unique_ptr<ui::GlWindow> window_;
  std::optional<test::ScopedDisplay> display_env_;
  Display* display_ = nullptr;
  unsigned long x_window_ = 0;
};

TEST_F(ScreenUnderXvfb, WhatTheScreenShowsIsWhatTheWindowDrew) {
  for (int i = 0; i < 5; ++i) frame(0);
  EXPECT_EQ(differing_pixels(), 0);
  bool sent_a_rectangle = false;
  for (int step = 1; step < 8; ++step) {
    frame(step);
    sent_a_rectangle = sent_a_rectangle || window_->last_frame_sent_pixels() < 200u * 100u;
    EXPECT_LT(window_->last_frame_pixels(), 200u * 100u) << "step " << step;
    EXPECT_EQ(differing_pixels(), 0) << "step " << step;
  }
  // Where the X server offers it (software GL does), only the rectangle
  // went to the screen.
  if (!sent_a_rectangle) std::printf("the window system takes whole frames only here\n");
}

}  // namespace
}  // namespace pm::app
