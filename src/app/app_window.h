#pragma once
// The program's window: SDL2 with an OpenGL 3.3 context and ImGui's SDL2 and
// OpenGL back ends. It runs under a display, under Xvfb, and with no display
// at all (SDL's offscreen driver over EGL). Besides drawing frames it carries
// what the application needs of its toolkit: dropped files, input events the
// application adds, screenshots that come back tagged with a capture id,
// repaint requests from any thread, the zoom factor, and the close, focus and
// resize commands of the automation methods.

#include <imgui.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"
#include "ui/canvas/canvas_frame.h"
#include "ui/control/control.h"
#include "ui/lib/key_events.h"

namespace pm {
struct UiApp;
}

namespace pm::app {

struct WindowOptions {
  std::string title = "Kestrova Dive Ridider";
  int width = 1440;
  int height = 900;
  int min_width = 900;
  int min_height = 560;
  // SDL's video driver; empty: SDL_VIDEODRIVER when set, else the display's
  // driver when there is a display, else the offscreen one.
  std::string video_driver;
};

// Why the window could not be opened: a short message and the detailed one.
struct WindowError {
  std::string message;
  std::string detail;
};

// What one frame's input brought beside ImGui's own state.
struct FrameInput {
  double time = 0;                                                    // seconds since the window opened
  std::vector<std::string> dropped;                                   // in the order the window reported them
  std::vector<std::pair<std::uint64_t, control::Image>> screenshots;  // capture id, picture
};

class AppWindow final : public control::WindowCommands {
 public:
  static Result<std::unique_ptr<AppWindow>, WindowError> open(const WindowOptions& options);
  ~AppWindow() override;
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;

  ImGuiContext& context() { return *ctx_; }
  // Waits until something asks for a frame (input, a repaint request, a due
  // delayed repaint), then polls the events, adds the events `extra_input`
  // answers and starts an ImGui frame. Answers false once the window was
  // asked to close.
  bool begin_frame(FrameInput& input, const std::function<std::vector<ui::InputEvent>()>& extra_input);
  void end_frame(const float clear_rgba[4]);
  // After the fonts were rebuilt: re-create the font texture.
  void reload_fonts();
  // The canvas of the central area, between `top` and `bottom` points from
  // the window's edges; its page image lives in this window's GL context.
  void show_canvas(UiApp& ui, float top, float bottom);
  canvas::CanvasHost& canvas() { return *canvas_; }

  // A picture of the next frame, handed back with this id in a later frame.
  void request_screenshot(std::uint64_t capture_id);
  void repaint_after(std::chrono::milliseconds delay);
  float zoom() const { return zoom_; }
  void set_zoom(float zoom) { zoom_ = zoom; }
  // Frames run back to back without waiting (benchmarks).
  void set_continuous(bool on) { continuous_ = on; }
  // A hidden window presents no frames, so it gives no pictures.
  void set_hidden(bool hidden);

  // Whether the user asked to close the window (its close button, or the
  // session quitting) since the last call; the window stays open until
  // close() is called.
  bool take_close_request();

  // WindowCommands: repaint is safe from any thread.
  void repaint() override;
  void close() override;
  void focus() override;
  void set_inner_size(float width, float height) override;
  std::pair<float, float> inner_size() const override;

 private:
  AppWindow() = default;
  void apply_events(const std::vector<ui::InputEvent>& events);
  struct Native;
  std::unique_ptr<Native> native_;
  ImGuiContext* ctx_ = nullptr;
  std::unique_ptr<canvas::CanvasHost> canvas_;
  float zoom_ = 1.0f;
  bool quit_ = false;
  bool close_asked_ = false;
  bool continuous_ = false;
  int busy_frames_ = 3;  // frames still to run after input, so ImGui settles
  std::chrono::steady_clock::time_point opened_;
  std::optional<std::chrono::steady_clock::time_point> repaint_due_;
  std::vector<std::uint64_t> capture_ids_;  // to take at the end of this frame
  std::vector<std::pair<std::uint64_t, control::Image>> captured_;
  std::vector<int> release_next_;  // synthetic keys pressed and released in one frame
  std::optional<ImVec2> synthetic_pointer_;
  bool synthetic_buttons_[3] = {false, false, false};
};

}  // namespace pm::app
