// The window: how it reads key presses on other keyboard layouts, and, on
// SDL's offscreen driver, that a frame draws only what differs from the last
// one, leaving the picture a whole frame draws, and that a waiting window
// wakes for a repaint from another thread.

#include "ui/lib/gl_window.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "ui/lib/canvas_texture.h"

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

// A key whose character names no key is the punctuation key of its US place,
// where no layout has a digit: on French keys Ctrl+$ is Ctrl+], the dead
// circumflex Ctrl+[, and ":" the "." of Shift+Ctrl+.
TEST(GlWindowKeys, KeysWithoutANamedCharacterTakeTheirUsPlace) {
  constexpr int kScanMinus = 45, kScanLeftBracket = 47, kScanRightBracket = 48, kScanQuote = 52,
                kScanComma = 54, kScanPeriod = 55, kScanSlash = 56;
  constexpr std::int32_t kNoCharacter = 0x40000000;  // SDL's code for the dead key
  struct Case {
    const char* what;
    std::int32_t sym;
    int scancode;
    std::optional<Key> want;
  };
  const Case cases[] = {
      {"AZERTY $, on the US ] place", '$', kScanRightBracket, Key::CloseBracket},
      {"AZERTY dead circumflex, on the US [ place", kNoCharacter, kScanLeftBracket, Key::OpenBracket},
      {"AZERTY :, on the US . place", ':', kScanPeriod, Key::Period},
      {"AZERTY !, on the US / place", '!', kScanSlash, Key::Slash},
      {"AZERTY ;, on the US , place: its own character", ';', kScanComma, Key::Semicolon},
      {"AZERTY ), on the US - place: \"-\" may be on the digit row", ')', kScanMinus, std::nullopt},
      {"AZERTY \u00f9, on the US ' place", 0xF9, kScanQuote, std::nullopt},
      {"US ]", ']', kScanRightBracket, Key::CloseBracket},
  };
  for (const Case& c : cases) EXPECT_EQ(read_key_press(c.sym, c.scancode).key, c.want) << c.what;
}

// SDL reports the digit row as digits on every layout: the character the
// press types decides, where it is a named key's.
TEST(GlWindowKeys, TheDigitRowFollowsTheCharacterItTypes) {
  constexpr int kScan6 = 35, kScan4 = 33;
  struct Case {
    const char* what;
    int scancode;
    const char* typed;
    bool shift;
    std::optional<Key> want;
  };
  const Case cases[] = {
      {"AZERTY key marked -", kScan6, "-", false, Key::Minus},
      {"AZERTY key marked - under Shift types 6", kScan6, "6", true, Key::Num6},
      {"AZERTY key marked ', Ctrl held", kScan4, "'", false, Key::Quote},
      {"AZERTY key marked &: no named key types it", kScan1, "&", false, Key::Num1},
      {"AZERTY key marked \u00e9", kScan2, "\u00e9", false, Key::Num2},
      {"no text (Ctrl+_ is a control character)", kScan6, "", false, Key::Num6},
      {"US 6", kScan6, "6", false, Key::Num6},
  };
  for (const Case& c : cases)
    EXPECT_EQ(read_key_press('0' + (c.scancode - kScan1 + 1) % 10, c.scancode, c.typed, c.shift).key, c.want)
        << c.what;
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
  // Two squares: left at (20, 30), right at (140, 30).
  void frame(ImU32 left, ImU32 right, const float* clear = nullptr) {
    window_->begin_frame();
    ImDrawList* list = ImGui::GetForegroundDrawList();
    list->AddRectFilled(ImVec2(20, 30), ImVec2(60, 70), left);
    list->AddRectFilled(ImVec2(140, 30), ImVec2(180, 70), right);
    if (clear)
      window_->end_frame(clear);
    else
      window_->end_frame();
  }
  std::array<int, 3> at(int x, int y) const {
    const Screenshot& s = window_->last_frame();
    const std::size_t i = (std::size_t(y) * std::size_t(s.width) + std::size_t(x)) * 4;
    return {s.rgba[i], s.rgba[i + 1], s.rgba[i + 2]};
  }
  std::unique_ptr<GlWindow> window_;
};

TEST_F(OffscreenWindow, AFrameDrawsOnlyWhatDiffersFromTheLastOne) {
  constexpr ImU32 kRed = IM_COL32(255, 0, 0, 255), kBlue = IM_COL32(0, 0, 255, 255);
  for (int i = 0; i < 4; ++i) {
    window_->repaint();
    if (i == 3) window_->capture_next_frame();
    frame(kRed, kRed);
  }
  const std::array<int, 3> background = at(5, 5);
  const std::uint64_t full = window_->full_frames();
  // The left square turns blue: its rectangle (and a pixel around) alone is drawn.
  window_->repaint();
  window_->capture_next_frame();
  frame(kBlue, kRed);
  EXPECT_EQ(window_->full_frames(), full);
  EXPECT_GT(window_->last_frame_pixels(), 40u * 40u);
  EXPECT_LE(window_->last_frame_pixels(), 46u * 46u);
  EXPECT_EQ(at(40, 50), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(at(160, 50), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(at(100, 90), background);
  // Nothing changed: next to nothing is drawn, and the picture stays.
  window_->repaint();
  window_->capture_next_frame();
  frame(kBlue, kRed);
  EXPECT_LE(window_->last_frame_pixels(), 1u);
  EXPECT_EQ(at(40, 50), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(at(160, 50), (std::array<int, 3>{255, 0, 0}));
  // Another clear colour is a full frame.
  static constexpr float kGrey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  window_->repaint();
  frame(kBlue, kRed, kGrey);
  EXPECT_EQ(window_->full_frames(), full + 1);
  EXPECT_EQ(window_->last_frame_pixels(), 200u * 100u);
}

// A frame that draws only what changed must leave the picture a full frame
// of the same scene draws, to the pixel: at the damaged rectangle's edges
// too, where clip rectangles with fractions of a point end, and at a zoom
// that puts points between pixels.
TEST_F(OffscreenWindow, APartialFrameLeavesThePictureAFullFrameDraws) {
  static constexpr float kClearA[4] = {0, 0, 0, 1}, kClearB[4] = {1, 0, 1, 1};
  const auto mark_x = [](int step) { return 30.35f + 9.3f * float(step); };
  const auto mark_y = [](int step) { return 20.6f + 5.7f * float(step); };
  const auto scene = [&](int step, const float* clear) {
    window_->capture_next_frame();
    window_->begin_frame();
    ImDrawList* list = ImGui::GetForegroundDrawList();
    // The whole window is covered: a clear colour that shows is a fault.
    list->AddRectFilled(ImVec2(0, 0), ImVec2(400, 200), IM_COL32(60, 60, 60, 255));
    list->PushClipRect(ImVec2(10.3f, 8.6f), ImVec2(150.7f, 73.2f));
    list->AddRectFilled(ImVec2(12, 10), ImVec2(140, 70), IM_COL32_WHITE);
    // A pointer's marks: a thin line across and a dashed one, moving.
    const float x = mark_x(step), y = mark_y(step);
    list->AddLine(ImVec2(x, 0), ImVec2(x, 100), IM_COL32(200, 30, 30, 255), 1.0f);
    for (float t = 0; t < 150; t += 3)
      list->AddLine(ImVec2(t, y), ImVec2(t + 1.5f, y), IM_COL32(30, 30, 200, 255), 1.0f);
    list->PopClipRect();
    // Every other step the next frame also draws a rectangle asked for (a
    // caret's blink), with fractions of a point.
    if (step % 2 == 0) {
      const float cx = mark_x(step + 1) + 20;
      window_->repaint_rect_after(0ms, PointRect(cx - 1.3f, y - 8.2f, cx + 0.6f, y + 3.1f));
    }
    window_->end_frame(clear);
    return window_->last_frame().rgba;
  };
  for (const float zoom : {1.0f, 1.25f}) {
    window_->set_zoom(zoom);
    for (int i = 0; i < 3; ++i) scene(0, kClearA);
    for (int step = 1; step < 6; ++step) {
      const std::uint64_t partial = window_->partial_frames();
      const std::vector<std::uint8_t> drawn = scene(step, kClearA);
      ASSERT_EQ(window_->partial_frames(), partial + 1) << "zoom " << zoom << ", step " << step;
      // Another clear colour draws everything again; the scene hides it.
      const std::vector<std::uint8_t> whole = scene(step, kClearB);
      ASSERT_EQ(drawn.size(), whole.size());
      std::size_t differ = 0, first = drawn.size();
      for (std::size_t i = 0; i < drawn.size(); i += 4)
        if (std::memcmp(&drawn[i], &whole[i], 3) != 0) {
          if (differ++ == 0) first = i / 4;
        }
      EXPECT_EQ(differ, 0u) << "zoom " << zoom << ", step " << step << ": first at ("
                            << first % std::size_t(window_->last_frame().width) << ", "
                            << first / std::size_t(window_->last_frame().width) << ")";
      scene(step, kClearA);  // the clear colour back: a full frame again
    }
  }
}

// The canvas's page image is a texture patched a rectangle at a time (a
// typed key repaints a few lines): the frame after a patch draws where the
// patched texels show, and leaves the picture a whole frame draws, with the
// image at a fraction of a point, at a zoom that puts points between pixels,
// and while the caret blinks in the image's own draw list.
TEST_F(OffscreenWindow, APatchedImageLeavesThePictureAFullFrameDraws) {
  static constexpr float kClearA[4] = {0, 0, 0, 1}, kClearB[4] = {1, 0, 1, 1};
  for (const float zoom : {1.0f, 1.25f}) {
    window_->set_zoom(zoom);
    constexpr std::uint32_t kW = 150, kH = 70;
    std::vector<std::uint8_t> white(std::size_t(kW) * kH * 4, 255);
    window_->repaint();
    window_->begin_frame();  // a current context for the texture
    std::unique_ptr<CanvasTexture> texture = make_gl_canvas_texture(white.data(), kW, kH);
    window_->end_frame();
    ASSERT_TRUE(texture);
    // The caret blinks in the same list: a list that draws more or fewer
    // triangles than the last frame still shows the patched texels.
    bool caret = false;
    const auto scene = [&](const float* clear) {
      window_->capture_next_frame();
      window_->begin_frame();
      ImDrawList* list = ImGui::GetForegroundDrawList();
      list->AddRectFilled(ImVec2(0, 0), ImVec2(400, 200), IM_COL32(60, 60, 60, 255));
      list->PushClipRect(ImVec2(10.3f, 8.6f), ImVec2(150.7f, 73.2f));
      const ImVec2 o(12.4f, 9.7f), e(o.x + float(kW) / zoom, o.y + float(kH) / zoom);
      list->AddImageQuad(texture->id(), o, ImVec2(e.x, o.y), e, ImVec2(o.x, e.y));
      list->AddRect(ImVec2(30.5f, 15.5f), ImVec2(90.5f, 60.5f), IM_COL32(80, 140, 220, 255));  // a frame edge
      if (caret) list->AddRectFilled(ImVec2(120.3f, 20.2f), ImVec2(121.5f, 34.1f), IM_COL32(0, 0, 0, 255));
      list->PopClipRect();
      window_->end_frame(clear);
      return window_->last_frame().rgba;
    };
    for (int i = 0; i < 3; ++i) scene(kClearA);
    for (int step = 0; step < 8; ++step) {
      // A line of "glyphs" drawn anew: dark strokes over white, a band at a
      // time, at places that move from step to step.
      const std::uint32_t x = std::uint32_t(7 + 13 * step) % (kW - 40),
                          y = std::uint32_t(3 + 9 * step) % (kH - 12);
      const std::uint32_t w = 33, h = 11;
      std::vector<std::uint8_t> patch(std::size_t(w) * h * 4, 255);
      for (std::uint32_t k = 0; k < w * h; ++k)
        if ((k % w + std::uint32_t(step)) % 4 == 0 || k / w == std::uint32_t(step) % h)
          patch[4 * k] = patch[4 * k + 1] = patch[4 * k + 2] = std::uint8_t(20 * step);
      texture->update(x, y, w, h, patch.data());
      caret = step % 2 == 0;
      const std::uint64_t partial = window_->partial_frames();
      const std::vector<std::uint8_t> drawn = scene(kClearA);
      ASSERT_EQ(window_->partial_frames(), partial + 1) << "zoom " << zoom << ", step " << step;
      EXPECT_LT(window_->last_frame_pixels(), 200u * 100u / 4);  // the patch and the caret, not the window
      const std::vector<std::uint8_t> whole = scene(kClearB);
      ASSERT_EQ(drawn.size(), whole.size());
      std::size_t differ = 0, first = drawn.size();
      for (std::size_t i = 0; i < drawn.size(); i += 4)
        if (std::memcmp(&drawn[i], &whole[i], 3) != 0 && differ++ == 0) first = i / 4;
      EXPECT_EQ(differ, 0u) << "zoom " << zoom << ", step " << step << ": first at ("
                            << first % std::size_t(window_->last_frame().width) << ", "
                            << first / std::size_t(window_->last_frame().width) << ")";
      scene(kClearA);
    }
    window_->repaint();
    window_->begin_frame();
    texture.reset();
    window_->end_frame();
  }
}

TEST_F(OffscreenWindow, AWaitingWindowWakesForARepaintFromAnotherThread) {
  for (int i = 0; i < 4; ++i) {
    window_->repaint();
    frame(IM_COL32_WHITE, IM_COL32_WHITE);
  }
  std::function<void()> repaint = window_->repaint_function();
  std::thread other([repaint] {
    std::this_thread::sleep_for(50ms);
    repaint();
  });
  frame(IM_COL32_WHITE, IM_COL32_WHITE);  // returns only once woken
  other.join();
  EXPECT_GE(window_->full_frames() + window_->partial_frames(), 5u);
  // The function outlives the window harmlessly.
  window_.reset();
  repaint();
}

}  // namespace
}  // namespace pm::ui
