// The window: how it reads key presses on other keyboard layouts, and, on
// SDL's offscreen driver, that a frame asked for one rectangle draws that
// rectangle alone and that a waiting window wakes for a repaint from another
// thread.

#include "ui/lib/gl_window.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <chrono>
#include <functional>
#include <thread>

namespace pm::ui {
namespace {

using namespace std::chrono_literals;

// SDL's scan codes (US places) and key codes (symbols), by value.
constexpr int kScanA = 4, kScanM = 16, kScanQ = 20, kScanW = 26, kScanZ = 29, kScan1 = 30, kScan2 = 31,
              kScanEscape = 41, kScanSemicolon = 51;

TEST(GlWindowKeys, LettersFollowTheLayoutsSymbol) {
  struct Case {
    const char* what;
    std::int32_t sym;
    int scancode;
    KeyReading want;
  };
  const Case cases[] = {
      {"AZERTY Z, on the US W place", 'z', kScanW, {Key::Z, kScanZ}},
      {"AZERTY W, on the US Z place", 'w', kScanZ, {Key::W, kScanW}},
      {"AZERTY A, on the US Q place", 'a', kScanQ, {Key::A, kScanA}},
      {"AZERTY Q, on the US A place", 'q', kScanA, {Key::Q, kScanQ}},
      {"AZERTY M, on the US semicolon place", 'm', kScanSemicolon, {Key::M, kScanM}},
      {"AZERTY comma, on the US M place: no letter", ',', kScanM, {Key::Comma, -1}},
      {"AZERTY 1 key types &", '&', kScan1, {Key::Num1, kScan1}},
      {"AZERTY 2 key types \u00e9", 0xE9, kScan2, {Key::Num2, kScan2}},
      {"US Z", 'z', kScanZ, {Key::Z, kScanZ}},
      {"Escape", 27, kScanEscape, {Key::Escape, kScanEscape}},
  };
  for (const Case& c : cases) EXPECT_EQ(read_key_press(c.sym, c.scancode), c.want) << c.what;
}

class OffscreenWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    GlWindowOptions o;
    o.width = 200;
    o.height = 100;
    o.offscreen = true;
    o.title = "partial";
    auto w = GlWindow::open(o);
    if (!w) GTEST_SKIP() << "no offscreen GL: " << w.error().message;
    window_ = std::move(*w);
    window_->set_continuous(false);
  }
  // Two squares in one colour: left at (20, 30), right at (140, 30).
  void frame(ImU32 color) {
    window_->begin_frame();
    ImDrawList* list = ImGui::GetForegroundDrawList();
    list->AddRectFilled(ImVec2(20, 30), ImVec2(60, 70), color);
    list->AddRectFilled(ImVec2(140, 30), ImVec2(180, 70), color);
    window_->end_frame();
  }
  std::array<int, 3> at(int x, int y) const {
    const Screenshot& s = window_->last_frame();
    const std::size_t i = (std::size_t(y) * std::size_t(s.width) + std::size_t(x)) * 4;
    return {s.rgba[i], s.rgba[i + 1], s.rgba[i + 2]};
  }
  std::unique_ptr<GlWindow> window_;
};

TEST_F(OffscreenWindow, ARectangleAloneIsRedrawnAlone) {
  constexpr ImU32 kRed = IM_COL32(255, 0, 0, 255), kBlue = IM_COL32(0, 0, 255, 255);
  for (int i = 0; i < 4; ++i) {
    window_->repaint();
    frame(kRed);
  }
  const std::uint64_t full = window_->full_frames();
  // The scene turns blue, but only the left square's rectangle is asked for.
  window_->repaint_rect_after(0ms, PointRect(15, 25, 65, 75));
  window_->capture_next_frame();
  frame(kBlue);
  EXPECT_EQ(window_->partial_frames(), 1u);
  EXPECT_EQ(window_->full_frames(), full);
  EXPECT_EQ(at(40, 50), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(at(160, 50), (std::array<int, 3>{255, 0, 0}));
  // Outside both squares, the last frame's background is still there.
  EXPECT_EQ(at(100, 90), at(5, 5));
  // A full repaint brings the rest.
  window_->repaint();
  window_->capture_next_frame();
  frame(kBlue);
  EXPECT_EQ(window_->full_frames(), full + 1);
  EXPECT_EQ(at(160, 50), (std::array<int, 3>{0, 0, 255}));
  // A repaint asked for meanwhile makes the rectangle's frame a full one.
  window_->repaint_rect_after(0ms, PointRect(15, 25, 65, 75));
  window_->repaint();
  frame(kRed);
  EXPECT_EQ(window_->partial_frames(), 1u);
}

TEST_F(OffscreenWindow, AWaitingWindowWakesForARepaintFromAnotherThread) {
  for (int i = 0; i < 4; ++i) {
    window_->repaint();
    frame(IM_COL32_WHITE);
  }
  std::function<void()> repaint = window_->repaint_function();
  std::thread other([repaint] {
    std::this_thread::sleep_for(50ms);
    repaint();
  });
  frame(IM_COL32_WHITE);  // returns only once woken
  other.join();
  EXPECT_GE(window_->full_frames(), 5u);
  // The function outlives the window harmlessly.
  window_.reset();
  repaint();
}

}  // namespace
}  // namespace pm::ui
