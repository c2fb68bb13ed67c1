#pragma once
// A window with an OpenGL 3.3 context and ImGui's SDL2 and OpenGL back ends,
// which also draws the adapter's glyph texture. With `offscreen` it runs on
// SDL's offscreen driver (GL over EGL, no display): pixel tests and
// benchmarks use that. SDL and GL stay inside the .cpp.

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "ui/lib/key_events.h"

namespace pm::ui {

// The texture our own right-to-left labels draw from, in the current GL
// context: made once, then refreshed each frame with what the labels added.
unsigned create_glyph_texture(ImGuiContext& ctx);
void upload_glyph_texture(ImGuiContext& ctx, unsigned texture);

struct GlWindowOptions {
  int width = 1440;
  int height = 900;
  bool offscreen = false;
  std::string title = "Kestrova";
  std::string video_driver = {};  // SDL's driver ("x11"); empty: SDL's own choice
};

// RGBA pixels, top row first.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

class GlWindow {
 public:
  // Fails with a message when SDL or GL cannot start (no display, no GL).
  static Result<std::unique_ptr<GlWindow>> open(const GlWindowOptions& options);
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  ImGuiContext& context() { return *ctx_; }
  // May append events (input held back by the automation server) to the
  // frame's, before the toolkit reads them.
  using RawInputHook = std::function<void(RawInput&)>;
  // Polls events and starts an ImGui frame. A key released in the same
  // batch as its press is left for the next frame, so the toolkit sees it
  // down for one frame; the frame's key events are stored in the context
  // (frame_key_events). Answers false once the window was asked to close.
  bool begin_frame(const RawInputHook& raw_input_hook = {});
  // Events polled but left for a later frame: the loop should not wait
  // for new input while there are some.
  bool has_pending_input() const;
  // Renders the frame (uploading the glyph texture when it changed) and
  // presents it.
  void end_frame();
  // The back buffer of the last rendered frame (before it was presented).
  const Screenshot& last_frame() const { return shot_; }
  // Keep the next frames' pixels for last_frame().
  void capture_frames(bool on) { capture_ = on; }
  // After setup_ui_fonts: re-create the font texture.
  void reload_fonts();

 private:
  GlWindow() = default;
  struct Native;
  std::unique_ptr<Native> native_;
  ImGuiContext* ctx_ = nullptr;
  Screenshot shot_;
  bool capture_ = false;
  bool quit_ = false;
  bool offscreen_ = false;
};

}  // namespace pm::ui
