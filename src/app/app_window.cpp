#include "app/app_window.h"

#include <SDL.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "app/canvas_overlays.h"
#include "app/spelling_adapter.h"
#include "ui/canvas/pointer/canvas_pointer.h"
#include "ui/lib/canvas_texture.h"
#include "ui/menus/menu_bar.h"

namespace pm::app {

Result<std::unique_ptr<AppWindow>, WindowError> AppWindow::open(const WindowOptions& options) {
  ui::GlWindowOptions o;
  o.width = options.width;
  o.height = options.height;
  o.title = options.title;
  o.video_driver = options.video_driver;
  o.min_width = options.min_width;
  o.min_height = options.min_height;
  o.place = options.place;
  o.window_class = "org.kestrova.DiveRidider";
  auto opened = ui::GlWindow::open(o);
  if (!opened) return Err(std::move(opened.error()));
  std::unique_ptr<AppWindow> w(new AppWindow);
  w->window_ = std::move(*opened);
  const char* driver = SDL_GetCurrentVideoDriver();
  w->shown_ = !driver || (std::string_view(driver) != "offscreen" && std::string_view(driver) != "dummy");
  // The program draws a frame only when something asks for one.
  w->window_->set_continuous(false);
  w->canvas_ = std::make_unique<canvas::CanvasHost>();
  w->canvas_->make_texture = make_gl_canvas_texture;
  w->canvas_->max_texture_side = gl_max_texture_side();
  canvas::install_pointer_hooks(*w->canvas_);
  w->canvas_->context_menu = show_canvas_context_menu;
  w->canvas_->repaint = w->window_->repaint_function();
  ui::GlWindow* window = w->window_.get();
  install_canvas_overlays(
      *w->canvas_,
      CanvasOverlayServices{load_inverse_selection_texture, release_inverse_selection_texture,
                            [window](std::chrono::milliseconds delay) { window->repaint_after(delay); },
                            std::make_shared<HunspellSpellChecker>(),
                            [window](std::chrono::milliseconds delay, ImVec4 rect) {
                              window->repaint_rect_after(delay, rect);
                            }});
  return w;
}

AppWindow::~AppWindow() {
  // The canvas's textures go while the GL context still exists.
  if (window_) ImGui::SetCurrentContext(&window_->context());
  canvas_.reset();
}

void AppWindow::handle_close_request() {
  // The window's close button ends up here, and only here. The window stays open: the application asks about
  // unsaved documents first (take_close_request) and calls close() once they are dealt with.
  if (window_->take_close_request()) close_asked_ = true;
}

bool AppWindow::take_close_request() { return std::exchange(close_asked_, false); }

bool AppWindow::begin_frame(FrameInput& input,
                            const std::function<std::vector<ui::InputEvent>()>& extra_input) {
  const bool running = window_->begin_frame([&](ui::RawInput& raw) {
    if (!extra_input) return;
    for (ui::InputEvent& e : extra_input()) raw.events.push_back(std::move(e));
  });
  handle_close_request();
  input = FrameInput{};
  input.time = window_->time();
  input.dropped = window_->take_dropped_files();
  input.screenshots = std::move(captured_);
  captured_.clear();
  return running && !window_->closing();
}

void AppWindow::end_frame(const float clear_rgba[4]) {
  if (!capture_ids_.empty()) window_->capture_next_frame();
  window_->end_frame(clear_rgba);
  if (capture_ids_.empty() || !window_->presented()) return;
  const ui::Screenshot& frame = window_->last_frame();
  control::Image shot;
  shot.width = static_cast<std::uint32_t>(frame.width);
  shot.height = static_cast<std::uint32_t>(frame.height);
  shot.rgba = frame.rgba;
  // The window's picture is opaque whatever the clear colour's alpha.
  for (std::size_t i = 3; i < shot.rgba.size(); i += 4) shot.rgba[i] = 255;
  for (std::size_t i = 0; i + 1 < capture_ids_.size(); ++i) captured_.emplace_back(capture_ids_[i], shot);
  captured_.emplace_back(capture_ids_.back(), std::move(shot));
  capture_ids_.clear();
  // The pictures go out with the next frame.
  window_->repaint();
}

void AppWindow::request_screenshot(std::uint64_t capture_id) {
  capture_ids_.push_back(capture_id);
  window_->repaint();
}

}  // namespace pm::app
