// The progress frame a long command draws while it holds the interface
// thread: the interface stays under it, dimmed, with the bar, and presses go
// to its button alone; Escape and the window's close button stop the
// command, and the close stays asked for. A wait for another program keeps
// the typing for the frames after.

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "images/pixmap.h"
#include "ui/offscreen_window.h"

namespace pm {
namespace {

// The pixel at (x, y) of the picture, RGB.
std::uint32_t rgb_at(const ui::Screenshot& shot, int x, int y) {
  const std::uint8_t* p = &shot.rgba[(std::size_t(y) * std::size_t(shot.width) + std::size_t(x)) * 4];
  return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
}

void push_key(SDL_Keycode key, Uint32 type) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  SDL_PushEvent(&e);
}

void push_text(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, text, sizeof(e.text.text));
  SDL_PushEvent(&e);
}

void push_left_button(float x, float y, Uint32 type) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = static_cast<Sint32>(x);
  e.button.y = static_cast<Sint32>(y);
  SDL_PushEvent(&e);
}

TEST(ProgressFrame, ShowsOverTheInterfaceAndStopsOnEscapeOrClose) {
  auto w = test::open_offscreen_ui_window();
  if (!w) GTEST_SKIP() << "no offscreen GL: " << w.error().message;
  ui::GlWindow& window = **w;
  const float white[4] = {1, 1, 1, 1};
  window.capture_frames(true);
  window.begin_frame();
  window.end_frame(white);
  const ui::Screenshot before = window.last_frame();
  ASSERT_EQ(rgb_at(before, 5, 5), 0xFFFFFFu);

  window.capture_next_frame();
  EXPECT_TRUE(window.show_progress("Merging records", 0.5f, "5 / 10", "Stop"));
  const ui::Screenshot& shown = window.last_frame();
  ASSERT_EQ(shown.width, before.width);
  // The corner: the interface, dimmed; the middle: the progress window.
  const std::uint32_t corner = rgb_at(shown, 5, 5);
  EXPECT_NE(corner, 0xFFFFFFu);
  EXPECT_GT(corner & 0xFF, 0x80u);
  EXPECT_NE(rgb_at(shown, shown.width / 2, shown.height / 2), corner);
  if (const char* keep = std::getenv("PM_KEEP_PROGRESS_PNG")) {
    Pixmap picture;
    picture.width = static_cast<std::uint32_t>(shown.width);
    picture.height = static_cast<std::uint32_t>(shown.height);
    picture.pixels = shown.rgba;
    const auto png = encode_png(picture);
    std::ofstream(keep, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }

  // A key released during the progress reaches the interface's next frame;
  // its press does not.
  push_key(SDLK_a, SDL_KEYDOWN);
  push_key(SDLK_a, SDL_KEYUP);
  EXPECT_TRUE(window.show_progress("Merging records", 0.6f, "6 / 10", "Stop"));
  EXPECT_TRUE(window.has_pending_input());

  push_key(SDLK_ESCAPE, SDL_KEYDOWN);
  EXPECT_FALSE(window.show_progress("Merging records", 0.7f, "7 / 10", "Stop"));

  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&close);
  EXPECT_FALSE(window.show_progress("Merging records", 0.8f, "8 / 10", "Stop"));
  window.begin_frame();
  window.end_frame(white);
  EXPECT_TRUE(window.take_close_request());
}

// Frames come seconds apart while an entry loads: a click on Stop (its press
// and release in one frame) stops at that frame; a press elsewhere does not.
TEST(ProgressFrame, StopTakesAClickInOneFrame) {
  auto w = test::open_offscreen_ui_window();
  if (!w) GTEST_SKIP() << "no offscreen GL: " << w.error().message;
  ui::GlWindow& window = **w;
  EXPECT_TRUE(window.show_progress("Recovering", 0.1f, "1 / 3", "Stop"));
  const std::array<float, 4> stop = window.progress_stop_rect();
  ASSERT_GT(stop[2], stop[0]);
  auto click = [](float x, float y) {
    for (const Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)})
      push_left_button(x, y, type);
  };
  click(stop[0] - 40, stop[1] - 40);
  EXPECT_TRUE(window.show_progress("Recovering", 0.2f, "2 / 3", "Stop"));
  click((stop[0] + stop[2]) / 2, (stop[1] + stop[3]) / 2);
  EXPECT_FALSE(window.show_progress("Recovering", 0.3f, "3 / 3", "Stop"));
}

// A wait for another program (a paste waiting for the clipboard's owner)
// keeps what is typed meanwhile: the presses and their text reach the
// interface's frames after it, in order; Escape and a press on Stop end the
// wait and reach nothing. A long command's frames take the same presses.
TEST(ProgressFrame, AWaitKeepsTheTypingButEscapeAndStop) {
  auto w = test::open_offscreen_ui_window();
  if (!w) GTEST_SKIP() << "no offscreen GL: " << w.error().message;
  ui::GlWindow& window = **w;
  const float white[4] = {1, 1, 1, 1};
  using Input = ui::GlWindow::ProgressInput;
  EXPECT_TRUE(window.show_progress("Reading the clipboard", 0.1f, "", "Stop", Input::Kept));
  const std::array<float, 4> stop = window.progress_stop_rect();
  ASSERT_GT(stop[2], stop[0]);
  // What the interface's frames after the wait are given, key by key.
  auto typed_after = [&] {
    std::vector<std::string> got;
    for (int i = 0; i < 12; ++i) {
      window.begin_frame([&](ui::RawInput& raw) {
        for (const ui::InputEvent& e : raw.events)
          if (const auto* key = std::get_if<ui::KeyEvent>(&e))
            got.push_back(std::string(ui::key_name(key->key)) + (key->pressed ? " down " : " up ") +
                          key->typed);
      });
      window.end_frame(white);
    }
    return got;
  };
  const std::vector<std::string> xyz{"X down x", "X up ", "Y down y", "Y up ", "Z down z", "Z up "};
  auto type_xyz = [] {
    for (const auto& [key, text] : {std::pair{SDLK_x, "x"}, std::pair{SDLK_y, "y"}, std::pair{SDLK_z, "z"}}) {
      push_key(key, SDL_KEYDOWN);
      push_text(text);
      push_key(key, SDL_KEYUP);
    }
  };

  type_xyz();
  push_left_button(stop[0] - 40, stop[1] - 40, SDL_MOUSEBUTTONDOWN);  // a click elsewhere goes on
  push_left_button(stop[0] - 40, stop[1] - 40, SDL_MOUSEBUTTONUP);
  EXPECT_TRUE(window.show_progress("Reading the clipboard", 0.2f, "", "Stop", Input::Kept));
  EXPECT_EQ(typed_after(), xyz);

  push_key(SDLK_ESCAPE, SDL_KEYDOWN);
  type_xyz();
  EXPECT_FALSE(window.show_progress("Reading the clipboard", 0.3f, "", "Stop", Input::Kept));
  EXPECT_EQ(typed_after(), xyz);

  const float mid_x = (stop[0] + stop[2]) / 2, mid_y = (stop[1] + stop[3]) / 2;
  push_left_button(mid_x, mid_y, SDL_MOUSEBUTTONDOWN);
  type_xyz();
  EXPECT_FALSE(window.show_progress("Reading the clipboard", 0.4f, "", "Stop", Input::Kept));
  EXPECT_EQ(typed_after(), xyz);

  // A long command's frames take the presses: only the releases go on.
  type_xyz();
  EXPECT_TRUE(window.show_progress("Merging records", 0.5f, "5 / 10", "Stop"));
  EXPECT_EQ(typed_after(), (std::vector<std::string>{"X up ", "Y up ", "Z up "}));
}

}  // namespace
}  // namespace pm
