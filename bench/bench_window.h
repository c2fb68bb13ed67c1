#pragma once
// The offscreen window the interface benchmarks draw into, with the
// interface fonts and the dark palette; none (the benchmark then reports
// the skip) where this machine has no offscreen GL.

#include <benchmark/benchmark.h>

#include <memory>

#include "ui/app_state.h"
#include "ui/lib/fonts.h"
#include "ui/lib/gl_window.h"
#include "ui/lib/palette.h"

namespace pm::bench {

inline std::unique_ptr<ui::GlWindow> open_bench_window(benchmark::State& state, const char* language) {
  ui::GlWindowOptions options;
  options.offscreen = true;
  auto window = ui::GlWindow::open(options);
  if (!window) {
    state.SkipWithError("no offscreen GL");
    return nullptr;
  }
  std::unique_ptr<ui::GlWindow> w = std::move(*window);
  ui::setup_ui_fonts(w->context(), language);
  w->reload_fonts();
  ui::set_ui_palette(w->context(), palette_for_theme(UiTheme::Dark));
  return w;
}

}  // namespace pm::bench
