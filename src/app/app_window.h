#pragma once
// The program's window: the toolkit's window (ui::GlWindow, which owns the GL
// context, the glyph texture and the event loop) with what the application
// adds on it: the canvas host of the central area with its overlays,
// screenshots that come back tagged with a capture id, and the close, focus
// and resize commands of the automation methods.

#include <imgui.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"
#include "ui/canvas/canvas_frame.h"
#include "ui/control/control.h"
#include "ui/lib/gl_window.h"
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
  std::optional<ui::WindowPlace> place;  // where it was last time
  // SDL's video driver; empty: SDL_VIDEODRIVER when set, else the display's
  // driver when there is a display, else the offscreen one.
  std::string video_driver;
};

using WindowError = ui::WindowError;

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

  ImGuiContext& context() { return window_->context(); }
  ui::GlWindow& toolkit_window() { return *window_; }
  // Waits until something asks for a frame (input, a repaint request, a due
  // delayed repaint), then polls the events, adds the events `extra_input`
  // answers and starts an ImGui frame. Answers false once the window was
  // asked to close.
  bool begin_frame(FrameInput& input, const std::function<std::vector<ui::InputEvent>()>& extra_input);
  void end_frame(const float clear_rgba[4]);
  // After the fonts were rebuilt: re-create the font texture.
  void reload_fonts() { window_->reload_fonts(); }
  canvas::CanvasHost& canvas() { return *canvas_; }

  // A picture of the next frame, handed back with this id in a later frame.
  void request_screenshot(std::uint64_t capture_id);
  void repaint_after(std::chrono::milliseconds delay) { window_->repaint_after(delay); }
  float zoom() const { return window_->zoom(); }
  void set_zoom(float zoom) { window_->set_zoom(zoom); }
  // Frames run back to back without waiting (benchmarks).
  void set_continuous(bool on) { window_->set_continuous(on); }
  // A hidden window presents no frames, so it gives no pictures.
  void set_hidden(bool hidden) { window_->set_hidden(hidden); }

  // Whether the user asked to close the window (its close button) since the
  // last call; the window stays open until close() is called.
  bool take_close_request();
  // Whether the process was told to end (a signal) since the last call.
  bool take_terminate_request() { return window_->take_terminate_request(); }

  // WindowCommands: repaint is safe from any thread.
  void repaint() override { window_->repaint(); }
  void close() override { window_->close(); }
  // False on SDL's offscreen and dummy drivers, whose window nobody sees.
  bool shown() const { return shown_; }
  // Whether close() was called: nothing more needs showing.
  bool closing() const { return window_->closing(); }
  void focus() override { window_->focus(); }
  void set_inner_size(float width, float height) override { window_->set_inner_size(width, height); }
  std::pair<float, float> inner_size() const override { return window_->inner_size(); }

 private:
  AppWindow() = default;
  void handle_close_request();
  std::unique_ptr<ui::GlWindow> window_;
  std::unique_ptr<canvas::CanvasHost> canvas_;
  bool close_asked_ = false;  // by the window, not yet taken by the application
  bool shown_ = true;
  std::vector<std::uint64_t> capture_ids_;  // to take at the end of this frame
  std::vector<std::pair<std::uint64_t, control::Image>> captured_;
};

}  // namespace pm::app
