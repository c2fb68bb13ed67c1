// One interface frame at 1440 × 900 on SDL's offscreen driver, with a
// document open, a panel in the flyout, two floating panels and the File
// menu open: the layout, the bars, the tool box, the canvas (its image kept)
// and the GL submit and swap. Run pinned to two cores:
//   taskset -c 0,1 build/<dir>/bench/frame_bench

#include <benchmark/benchmark.h>
#include <imgui_internal.h>

#include "bench_window.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "engine/engine.h"
#include "geom/shapes.h"
#include "ui/app_state.h"
#include "ui/bars/app_bar.h"
#include "ui/canvas/canvas_frame.h"
#include "ui/frame/frame_layout.h"
#include "ui/lib/canvas_texture.h"
#include "ui/lib/fonts.h"
#include "ui/lib/gl_window.h"
#include "ui/lib/palette.h"
#include "ui/menus/menu_bar.h"

namespace pm {
namespace {

void BM_FrameWithFlyoutFloatingPanelsAndMenu(benchmark::State& state) {
  const std::unique_ptr<ui::GlWindow> window = bench::open_bench_window(state, "fr");
  if (!window) return;
  ui::GlWindow& w = *window;

  Engine engine = engine_new();
  NewDocumentOptions o;
  o.pages = 8;
  o.facingPages = true;
  Document doc = document_new(o);
  doc.title = "Booklet";
  add_document(engine, doc_slot_new(std::move(doc)));
  UiApp app(engine);
  app.interface_ready = true;
  app.state.controlBar = true;
  app.state.openPanel = "swatches";
  frame::float_panel(app, "stroke", 300, 160);
  frame::float_panel(app, "character", 300, 480);

  canvas::CanvasHost host;
  host.make_texture = make_gl_canvas_texture;
  host.render->worker_started = true;
  frame::FrameHooks hooks;
  hooks.app_bar_content = [](UiApp& a) {
    float right = 0;
    show_app_bar_home_cluster(a, right, AppBarEndInputs{}, BrandArt{}, [](UiApp& b) { show_menu_bar(b); });
  };

  std::vector<ui::InputEvent> pending;
  auto run_frame = [&] {
    w.begin_frame([&](ui::RawInput& raw) {
      for (auto& e : pending) raw.events.push_back(e);
      pending.clear();
    });
    frame::show_ui_frame(app, host, hooks);
    w.end_frame();
  };
  for (int i = 0; i < 3; ++i) run_frame();
  // Open the first menu of the menu bar: click along the bar until a menu
  // is open (the Home cluster's width depends on the fonts).
  for (float x = 60; x < 500 && GImGui->OpenPopupStack.Size == 0; x += 12) {
    pending.push_back(ui::PointerMoved{x, 20});
    run_frame();
    pending.push_back(ui::PointerButton{x, 20, 0, true, {}});
    run_frame();
    pending.push_back(ui::PointerButton{x, 20, 0, false, {}});
    run_frame();
    run_frame();
  }
  if (GImGui->OpenPopupStack.Size == 0) {
    state.SkipWithError("no menu opened");
    return;
  }
  for (auto _ : state) run_frame();
  state.counters["menus_open"] = double(GImGui->OpenPopupStack.Size);
  state.counters["floating"] = double(app.state.floating.size());
}
BENCHMARK(BM_FrameWithFlyoutFloatingPanelsAndMenu)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The Pages panel in the dock on a 200-page document: frames once every
// visible thumbnail is in ("settled"), and frames of documents just opened
// while the thumbnail thread renders them ("filling").
void pages_bench(benchmark::State& state, bool filling) {
  const std::unique_ptr<ui::GlWindow> window = bench::open_bench_window(state, "fr");
  if (!window) return;
  ui::GlWindow& w = *window;
  Engine engine = engine_new();
  auto open_pages = [&] {
    NewDocumentOptions o;
    o.pages = 200;
    o.facingPages = true;
    return add_document(engine, doc_slot_new(document_new(o)));
  };
  open_pages();
  UiApp app(engine);
  app.interface_ready = true;
  app.state.dockTab = "pages";
  canvas::CanvasHost host;
  host.make_texture = make_gl_canvas_texture;
  host.render->worker_started = true;
  app.canvas_host = &host;
  auto run_frame = [&] {
    w.begin_frame();
    frame::show_ui_frame(app, host, {});
    w.end_frame();
  };
  for (int i = 0; i < 100; ++i) run_frame();  // settles: the visible pages are rendered
  for (auto _ : state) {
    if (filling) {
      state.PauseTiming();
      if (engine.docs.size() > 6) engine.docs.erase(engine.docs.begin());
      open_pages();
      state.ResumeTiming();
    }
    run_frame();
  }
}
void BM_FramePagesPanel200Settled(benchmark::State& state) { pages_bench(state, false); }
void BM_FramePagesPanel200Filling(benchmark::State& state) { pages_bench(state, true); }
BENCHMARK(BM_FramePagesPanel200Settled)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FramePagesPanel200Filling)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The frames of `app` with the canvas rendered here, after three that
// settle it.
void run_settled_frames(benchmark::State& state, ui::GlWindow& w, UiApp& app) {
  canvas::CanvasHost host;
  host.make_texture = make_gl_canvas_texture;
  host.render->worker_started = true;
  auto run_frame = [&] {
    w.begin_frame();
    frame::show_ui_frame(app, host, {});
    w.end_frame();
  };
  for (int i = 0; i < 3; ++i) run_frame();
  for (auto _ : state) run_frame();
}

// The story editor open on a story of about 600 KB; with the argument 0 the
// same frame with the editor closed, for what the editor itself costs.
void BM_FrameStoryEditor600KB(benchmark::State& state) {
  const std::unique_ptr<ui::GlWindow> window = bench::open_bench_window(state, "fr");
  if (!window) return;
  ui::GlWindow& w = *window;
  Engine engine = engine_new();
  NewDocumentOptions o;
  Document doc = document_new(o);
  std::string text;
  while (text.size() < 600 * 1024) text += "The quick brown fox jumps over the lazy dog, again and again. \n";
  const auto ids =
      new_text_frame(doc, SpreadList::Doc, 0, Rect{36, 36, 400, 600}, std::nullopt, text, ParaFormat{});
  add_document(engine, doc_slot_new(std::move(doc)));
  UiApp app(engine);
  app.interface_ready = true;
  app.story_editor_open = state.range(0) != 0;
  app.story_editor_story = ids->second;
  run_settled_frames(state, w, app);
  state.counters["story_bytes"] = double(text.size());
}
BENCHMARK(BM_FrameStoryEditor600KB)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A page of `n` small rectangles, all selected, with the control bar and
// the properties in the dock: each frame reads every selected object
// (10,000 took 7 s a frame).
void BM_FrameWithManySelectedObjects(benchmark::State& state) {
  const std::unique_ptr<ui::GlWindow> window = bench::open_bench_window(state, "fr");
  if (!window) return;
  ui::GlWindow& w = *window;
  const auto n = static_cast<std::size_t>(state.range(0));
  Engine engine = engine_new();
  NewDocumentOptions o;
  o.pages = 1;
  Document doc = document_new(o);
  const Id layer = doc.layers.front().id;
  std::vector<Id> ids;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = 36 + static_cast<double>(i % 100) * 5, y = 36 + static_cast<double>(i / 100 % 140) * 5;
    const Id id = issue_id(doc);
    if (!insert_item(doc, SpreadList::Doc, 0,
                     new_item(id, layer, Shape::Rectangle, rect_path({x, y, x + 4, y + 4}))))
      std::abort();
    ids.push_back(id);
  }
  add_document(engine, doc_slot_new(std::move(doc)));
  engine.active_slot()->selection.items = ids;
  UiApp app(engine);
  app.interface_ready = true;
  app.state.controlBar = true;
  run_settled_frames(state, w, app);
  state.counters["selected"] = double(engine.active_slot()->selection.items.size());
}
BENCHMARK(BM_FrameWithManySelectedObjects)
    ->Arg(100)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A frame whose status line was given a message of `kib` KiB (3 MB took
// 52 s a frame): the bar shows its first line, cut.
void BM_FrameWithLongStatusMessage(benchmark::State& state) {
  const std::unique_ptr<ui::GlWindow> window = bench::open_bench_window(state, "fr");
  if (!window) return;
  ui::GlWindow& w = *window;
  Engine engine = engine_new();
  NewDocumentOptions o;
  o.pages = 1;
  add_document(engine, doc_slot_new(document_new(o)));
  UiApp app(engine);
  app.interface_ready = true;
  std::string message;
  while (message.size() < static_cast<std::size_t>(state.range(0)) * 1024) message += "a long message ";
  set_status_message(app, message);
  run_settled_frames(state, w, app);
}
BENCHMARK(BM_FrameWithLongStatusMessage)
    ->Arg(30)
    ->Arg(300)
    ->Arg(3'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
