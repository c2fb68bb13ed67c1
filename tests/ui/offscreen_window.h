#pragma once
// The offscreen GL window the pixel tests draw into: the interface fonts
// loaded and the dark palette stored, as the application sets them up; and
// the rest of the application's start the whole-frame pixel tests repeat.

#include <memory>

#include "base/result.h"
#include "ui/app_state.h"
#include "ui/canvas/canvas_frame.h"
#include "ui/i18n/translate.h"
#include "ui/lib/canvas_texture.h"
#include "ui/lib/fonts.h"
#include "ui/lib/gl_window.h"
#include "ui/lib/palette.h"
#include "ui/lib/toolkit.h"

namespace pm::test {

// The window, or why this machine has none (the test then skips).
inline Result<std::unique_ptr<ui::GlWindow>> open_offscreen_ui_window() {
  ui::GlWindowOptions options;
  options.offscreen = true;
  auto w = ui::GlWindow::open(options);
  if (!w) return Err(w.error().message);
  std::unique_ptr<ui::GlWindow> window = std::move(*w);
  ui::setup_ui_fonts(window->context(), "");
  window->reload_fonts();
  ui::set_ui_palette(window->context(), palette_for_theme(UiTheme::Dark));
  return window;
}

// The window with widget texts passing the translation table, as in the
// application. The hook is global: the fixture's TearDown takes it off
// with ui::install_text_hook({}).
inline Result<std::unique_ptr<ui::GlWindow>> open_offscreen_app_window() {
  auto w = open_offscreen_ui_window();
  if (w) ui::install_text_hook([](std::string_view text) { return ui_text_hook(text); });
  return w;
}

// `app` draws its canvas through `host`, as the application starts them:
// GL textures made on this thread (the render worker counts as started)
// and the interface ready.
inline void attach_gl_canvas_host(UiApp& app, canvas::CanvasHost& host) {
  host.make_texture = make_gl_canvas_texture;
  host.render->worker_started = true;
  app.canvas_host = &host;
  app.interface_ready = true;
}

}  // namespace pm::test
