#pragma once
// The program's one window: SDL2 with an OpenGL 3.3 context and ImGui's SDL2
// and OpenGL back ends, the adapter's glyph texture and the event loop. It
// runs under a display, under Xvfb, and with no display at all (SDL's
// offscreen driver over EGL: pixel tests and benchmarks). Besides drawing
// frames it keeps what callers need of a toolkit window: input events the
// caller adds, dropped files, pictures of frames, repaint requests from any
// thread and after a delay, and the zoom factor. SDL and GL stay inside the
// .cpp.
//
// Frames are drawn only when something asks for one: input, a repaint
// request, a due delayed repaint. A delayed repaint of a rectangle alone
// (the caret's blink) draws that rectangle only.

#include <imgui.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "ui/lib/key_events.h"

namespace pm::ui {

// The texture our own right-to-left labels draw from, in the current GL
// context: made once, then refreshed each frame with what the labels added
// (answers whether they added any).
unsigned create_glyph_texture(ImGuiContext& ctx);
bool upload_glyph_texture(ImGuiContext& ctx, unsigned texture);

// Where a window was: its frame's top-left corner on the screen (the
// window manager's frame included), the size of its inside and whether it
// was maximised. The size is the one it had before it was maximised.
struct WindowPlace {
  int x = 0, y = 0;
  int width = 0, height = 0;
  bool maximized = false;
  friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

struct GlWindowOptions {
  int width = 1440;
  int height = 900;
  // SDL's offscreen driver and a hidden window whose frames are still drawn
  // and finished one by one (pixel tests, benchmarks).
  bool offscreen = false;
  std::string title = "Kestrova";
  // SDL's video driver ("x11", "offscreen"); empty: SDL_VIDEODRIVER when
  // set, else the display's driver when there is a display, else offscreen.
  std::string video_driver = {};
  int min_width = 0;  // 0: no minimum
  int min_height = 0;
  std::string window_class = {};  // the X11 and Wayland class; empty: SDL's
  // Where the window was last time; taken only when its title bar would be
  // on a screen, with the size kept within that screen's work area.
  std::optional<WindowPlace> place = {};
};

// Why the window could not be opened: a short message and the detailed one.
struct WindowError {
  std::string message;
  std::string detail;
};

// RGBA pixels, top row first.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// How the window reads a key press: the key its symbol in the active layout
// stands for (on the digit row, which SDL reports as digits, the named key
// whose character the unshifted press typed, else the digit by its place;
// for a symbol that names no key, the punctuation key of its US place), and
// the slot of ImGui's key state it sets (-1: none). `sym` and `scancode`
// are SDL's key code and scan code, `typed` the text the press typed.
struct KeyReading {
  std::optional<Key> key;
  int imgui_slot = -1;
  friend bool operator==(const KeyReading&, const KeyReading&) = default;
};
KeyReading read_key_press(std::int32_t sym, int scancode, std::string_view typed = {}, bool shift = false);

// A rectangle in points: min x, min y, max x, max y.
using PointRect = ImVec4;

class GlWindow {
 public:
  // Fails when SDL or GL cannot start (no display, no GL).
  static Result<std::unique_ptr<GlWindow>, WindowError> open(const GlWindowOptions& options);
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  ImGuiContext& context() { return *ctx_; }
  // May append events (input held back by the automation server) to the
  // frame's, before the toolkit reads them.
  using RawInputHook = std::function<void(RawInput&)>;
  // Waits, unless the window runs continuously, until something asks for a
  // frame; then polls events and starts an ImGui frame. A key released in
  // the same batch as its press is left for the next frame, so the toolkit
  // sees it down for one frame; the frame's key events are stored in the
  // context (frame_key_events). Letter keys follow the symbol of the active
  // keyboard layout, for the shortcuts and the text fields alike. Answers
  // false once close() was called.
  bool begin_frame(const RawInputHook& raw_input_hook = {});
  // Events polled but left for a later frame: the loop should not wait
  // for new input while there are some.
  bool has_pending_input() const;
  // Renders the frame (uploading the glyph texture when it changed) and
  // presents it. A hidden or minimised window (not an offscreen one)
  // presents nothing.
  void end_frame();
  void end_frame(const float clear_rgba[4]);
  // Whether the last end_frame drew and presented a picture.
  bool presented() const { return presented_; }

  // The back buffer of the last captured frame (before it was presented).
  const Screenshot& last_frame() const { return shot_; }
  // Keep the next frames' pixels for last_frame().
  void capture_frames(bool on) { capture_ = on; }
  // Keep the next drawn frame's pixels only.
  void capture_next_frame() { capture_once_ = true; }
  // After setup_ui_fonts: re-create the font texture.
  void reload_fonts();

  // Files dropped on the window since the last call, in order.
  std::vector<std::string> take_dropped_files();
  // The window's close button was used since the last call. The window
  // stays open: the caller decides.
  bool take_close_request();
  // The process was told to end (SIGTERM, SIGINT: a logout, `kill`) since
  // the last call. Nobody is there to answer a question: the caller keeps
  // what it must and closes.
  bool take_terminate_request();
  // Seconds since the window opened.
  double time() const;

  // Frames run back to back without waiting (tests, benchmarks); the
  // default.
  void set_continuous(bool on) { continuous_ = on; }
  // A frame soon; safe from any thread.
  void repaint();
  // A frame after the delay (timers that change pixels).
  void repaint_after(std::chrono::milliseconds delay);
  // `rect` changes after the delay (a caret's blink): a frame then, which
  // draws that rectangle besides what differs from the last frame.
  void repaint_rect_after(std::chrono::milliseconds delay, PointRect rect);
  // A function that asks this window for a frame from any thread, and stays
  // safe to call after the window is gone.
  std::function<void()> repaint_function() const;

  float zoom() const { return zoom_; }
  // Points are pixels divided by the zoom factor.
  void set_zoom(float zoom) { zoom_ = zoom; }
  void set_hidden(bool hidden);
  // Closes the window: begin_frame answers false from now on.
  void close();
  bool closing() const { return quit_; }
  void focus();
  // The content area in points.
  void set_inner_size(float width, float height);
  std::pair<float, float> inner_size() const;
  // Where the window is now, to be given back at the next opening; none for
  // an offscreen window.
  std::optional<WindowPlace> place() const;

  // What a progress frame does with the presses and typing it finds. A long
  // command's frames take them (`Taken`): they would act on what the command
  // is changing. A wait for another program (a paste that waits for the
  // clipboard's owner) keeps them (`Kept`): the user typing on after Ctrl+V
  // has them run after the paste, in order, as if nothing had waited.
  enum class ProgressInput : std::uint8_t { Taken, Kept };
  // While a long command holds the interface thread: one frame of its own
  // over the last one drawn, dimmed, with a small window showing `title`, a
  // bar filled to `fraction` with `detail` on it and a button labelled
  // `stop`. Presses and typing go to that window alone, or with `Kept` wait
  // for the frames after but for Escape and a press on the button; releases,
  // motion, window events and drops wait for the frames after. Answers false
  // when the button, Escape or the window's close button was used (a close
  // stays asked for). Draws nothing on a hidden window.
  bool show_progress(std::string_view title, float fraction, std::string_view detail, std::string_view stop,
                     ProgressInput input = ProgressInput::Taken);
  // Where the last progress frame's Stop button was, in window coordinates
  // (x0, y0, x1, y1), for tests.
  std::array<float, 4> progress_stop_rect() const {
    const float scale = zoom_ > 0 ? zoom_ : 1.0f;
    return {progress_stop_[0] * scale, progress_stop_[1] * scale, progress_stop_[2] * scale,
            progress_stop_[3] * scale};
  }

  // Frames that drew everything and frames that drew a rectangle alone.
  std::uint64_t full_frames() const { return full_frames_; }
  std::uint64_t partial_frames() const { return partial_frames_; }
  // Pixels drawn by the last frame, and by all frames so far.
  std::uint64_t last_frame_pixels() const { return last_frame_pixels_; }
  std::uint64_t drawn_pixels() const { return drawn_pixels_; }
  // Pixels the last frame sent to the screen: the whole window, or the ones
  // it drew where the window system takes a rectangle alone.
  std::uint64_t last_frame_sent_pixels() const { return last_frame_sent_pixels_; }

 private:
  GlWindow() = default;
  void wait_for_frame();
  void apply_held_events(const std::vector<InputEvent>& events);
  void render(const float clear_rgba[4]);
  struct Native;
  std::unique_ptr<Native> native_;
  ImGuiContext* ctx_ = nullptr;
  // The progress frames' own context, made the first time one is shown; it
  // shares the interface's fonts.
  ImGuiContext* progress_ctx_ = nullptr;
  // The Stop button of the last progress frame, in the progress context's
  // coordinates (x0, y0, x1, y1); empty before the first.
  float progress_stop_[4] = {0, 0, 0, 0};
  Screenshot shot_;
  bool capture_ = false;
  bool capture_once_ = false;
  bool quit_ = false;
  bool close_requested_ = false;
  bool terminate_requested_ = false;
  bool offscreen_ = false;
  bool continuous_ = true;
  bool hidden_ = false;
  bool presented_ = false;
  float zoom_ = 1.0f;
  int busy_frames_ = 3;  // frames still to draw in full after input, so ImGui settles
  std::chrono::steady_clock::time_point opened_;
  std::optional<std::chrono::steady_clock::time_point> repaint_due_;
  std::optional<std::chrono::steady_clock::time_point> partial_due_;
  std::optional<PointRect> partial_rect_;
  std::optional<PointRect> frame_clip_;  // this frame draws at least this rectangle
  std::vector<std::string> dropped_;
  std::vector<int> release_next_;  // held keys pressed and released in one frame
  bool drop_text_ = false;         // the next event is a command chord's text, which types nothing
  std::optional<ImVec2> pointer_;  // the pointer's last position from the window's events, pixels
  std::optional<ImVec2> held_pointer_;
  bool held_buttons_[3] = {false, false, false};
  bool buttons_down_[3] = {false, false, false};  // by the window's button events handed over so far
  std::uint64_t full_frames_ = 0;
  std::uint64_t partial_frames_ = 0;
  std::uint64_t last_frame_pixels_ = 0;
  std::uint64_t drawn_pixels_ = 0;
  std::uint64_t last_frame_sent_pixels_ = 0;
};

}  // namespace pm::ui
