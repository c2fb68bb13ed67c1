// The edition's start screen and Glyphs panel, at 1440 × 900 on SDL's
// offscreen driver with no document: the first welcome frame (the seven
// template thumbnails are rendered then), a steady one (none are), and the
// Glyphs panel's grid image for 1,200 characters in 8 columns of 30 pixels.
// Run pinned to two cores:
//   taskset -c 0,1 build/<dir>/bench/edition_bench

#include <benchmark/benchmark.h>

#include "bench_window.h"
#include "doc/edit/doc_new.h"
#include "engine/engine.h"
#include "fonts/glyphs.h"
#include "fonts/style_lookup.h"
#include "ui/app_state.h"
#include "ui/canvas/canvas_frame.h"
#include "ui/edition/template_cards.h"
#include "ui/frame/frame_layout.h"
#include "ui/lib/canvas_texture.h"
#include "ui/lib/gl_window.h"
#include "ui/panels/glyphs/glyphs_panel.h"

namespace pm {
namespace {

struct WelcomeWindow {
  std::unique_ptr<ui::GlWindow> window;
  Engine engine = engine_new();
  UiApp app{engine};
  canvas::CanvasHost host;
  frame::FrameHooks hooks;

  explicit WelcomeWindow(benchmark::State& state) : window(bench::open_bench_window(state, "en")) {
    app.interface_ready = true;
    host.make_texture = make_gl_canvas_texture;
    host.render->worker_started = true;
  }
  void frame() {
    window->begin_frame([](ui::RawInput&) {});
    frame::show_ui_frame(app, host, hooks);
    window->end_frame();
  }
};

void BM_FirstWelcomeFrame(benchmark::State& state) {
  std::uint64_t thumbnails = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<WelcomeWindow>(state);
    if (!w->window) return;
    const std::uint64_t before = template_thumbnails_rendered();
    state.ResumeTiming();
    w->frame();
    state.PauseTiming();
    thumbnails = template_thumbnails_rendered() - before;
    w.reset();
    state.ResumeTiming();
  }
  state.counters["thumbnails"] = double(thumbnails);
}
BENCHMARK(BM_FirstWelcomeFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SteadyWelcomeFrame(benchmark::State& state) {
  WelcomeWindow w(state);
  if (!w.window) return;
  for (int i = 0; i < 3; ++i) w.frame();
  const std::uint64_t before = template_thumbnails_rendered();
  for (auto _ : state) w.frame();
  state.counters["thumbnails"] = double(template_thumbnails_rendered() - before);
}
BENCHMARK(BM_SteadyWelcomeFrame)->Unit(benchmark::kMillisecond)->Iterations(50);

// The peer: the same window with a blank A4 page open in place of the
// welcome screen.
void BM_SteadyDocumentFrame(benchmark::State& state) {
  WelcomeWindow w(state);
  if (!w.window) return;
  NewDocumentOptions o;
  o.width = 595.2755905511812;
  o.height = 841.8897637795277;
  add_document(w.engine, doc_slot_new(document_new(o)));
  for (int i = 0; i < 3; ++i) w.frame();
  for (auto _ : state) w.frame();
}
BENCHMARK(BM_SteadyDocumentFrame)->Unit(benchmark::kMillisecond)->Iterations(50);

// Characters of the face, repeated up to `count` (it has fewer than 1,200).
void glyph_grid_run(benchmark::State& state, std::size_t count) {
  const FontSet fonts{&font_catalogue(), nullptr};
  const FaceRef face = face_or_fallback(fonts, "Source Serif 4", "Regular");
  if (!face) {
    state.SkipWithError("no face");
    return;
  }
  std::vector<char32_t> face_chars;
  for (const auto& [c, glyph] : face_char_map(*face))
    if (c > 0x20) face_chars.push_back(c);
  std::vector<char32_t> shown;
  while (shown.size() < count) shown.push_back(face_chars[shown.size() % face_chars.size()]);
  std::size_t tiles = 0;
  for (auto _ : state) {
    const std::vector<Pixmap> grid =
        glyph_grid_tiles(fonts, "Source Serif 4", "Regular", shown, 8, 30, 0xFFFFFFFF);
    tiles = grid.size();
    benchmark::DoNotOptimize(grid.data());
  }
  state.counters["tiles"] = double(tiles);
}

void BM_GlyphGrid1200(benchmark::State& state) { glyph_grid_run(state, kMaxShownGlyphs); }
BENCHMARK(BM_GlyphGrid1200)->Unit(benchmark::kMillisecond);
// The peer: a tenth of the characters.
void BM_GlyphGrid120(benchmark::State& state) { glyph_grid_run(state, 120); }
BENCHMARK(BM_GlyphGrid120)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
