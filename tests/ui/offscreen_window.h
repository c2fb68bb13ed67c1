#pragma once
// The offscreen GL window the pixel tests draw into: the interface fonts
// loaded and the dark palette stored, as the application sets them up.

#include <memory>

#include "base/result.h"
#include "ui/app_state.h"
#include "ui/lib/fonts.h"
#include "ui/lib/gl_window.h"
#include "ui/lib/palette.h"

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

}  // namespace pm::test
