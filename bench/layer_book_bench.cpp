// One interface frame at 1440 × 900 on SDL's offscreen driver, steady (the
// canvas already rendered): the Layers tab with 5,000 items of the current
// spread on the open active layer, beside the same frame with the Properties
// tab; and the Book panel in the flyout over a book of 20 member files.
// Goal: under 16 ms a frame. Run pinned to two cores:
//   taskset -c 0,1 build/<dir>/bench/layer_book_bench

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "base/strings.h"
#include "base/utf8.h"
#include "bench_window.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/text/story_ops.h"
#include "engine/engine.h"
#include "engine/output_files.h"
#include "engine/runner.h"
#include "format/project.h"
#include "geom/shapes.h"
#include "ui/app_state.h"
#include "ui/canvas/canvas_frame.h"
#include "ui/frame/frame_layout.h"
#include "ui/lib/canvas_texture.h"

namespace pm {
namespace {

// Draws frames of the whole interface until the benchmark ends.
void run_steady_frames(benchmark::State& state, ui::GlWindow& w, UiApp& app) {
  canvas::CanvasHost host;
  host.make_texture = make_gl_canvas_texture;
  host.render->worker_started = true;
  frame::FrameHooks hooks;
  auto run_frame = [&] {
    w.begin_frame();
    frame::show_ui_frame(app, host, hooks);
    w.end_frame();
  };
  for (int i = 0; i < 5; ++i) run_frame();
  for (auto _ : state) run_frame();
}

void run_layers_frames(benchmark::State& state, const char* dock_tab) {
  const std::unique_ptr<ui::GlWindow> window = bench::open_bench_window(state, "");
  if (!window) return;
  Engine engine = engine_new();
  NewDocumentOptions o;
  o.pages = 1;
  Document doc = document_new(o);
  const Id layer = doc.layers.front().id;
  Layer other;
  other.id = issue_id(doc);
  other.name = "Artwork";
  doc.layers.push_back(other);
  for (int i = 0; i < 5000; ++i) {
    const double x = 20 + (i % 50) * 11, y = 20 + (i / 50) * 7;
    if (i % 10 == 0) {
      (void)new_text_frame(doc, SpreadList::Doc, 0, Rect{x, y, x + 10, y + 6}, layer,
                           cat("Caption number ", i, " of the survey"), para_format_default());
    } else {
      Item item = new_item(issue_id(doc), layer, i % 2 ? Shape::Oval : Shape::Rectangle,
                           rect_path(Rect{x, y, x + 10, y + 6}));
      (void)insert_item(doc, SpreadList::Doc, 0, std::move(item));
    }
  }
  add_document(engine, doc_slot_new(std::move(doc)));
  engine.docs[0].active_layer = layer;
  UiApp app(engine);
  app.interface_ready = true;
  app.state.dockTab = dock_tab;
  run_steady_frames(state, *window, app);
}

void BM_LayersTabWith5000Items(benchmark::State& state) { run_layers_frames(state, "layers"); }
void BM_PropertiesTabBesideThe5000Items(benchmark::State& state) { run_layers_frames(state, "properties"); }

void BM_BookPanelWith20Members(benchmark::State& state) {
  const std::unique_ptr<ui::GlWindow> window = bench::open_bench_window(state, "");
  if (!window) return;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / cat("pm-book-bench-", static_cast<std::int64_t>(::getpid()));
  std::filesystem::create_directories(dir);
  Engine engine = engine_new();
  auto run = [&](std::string_view id, const std::string& path) {
    json::Object args;
    args.insert_or_assign("path", path);
    return run_command(engine, id, json::Value(std::move(args))).has_value();
  };
  if (!run("book.new", utf8_from_path(dir / "Book.pmbook"))) state.SkipWithError("book.new failed");
  for (int m = 0; m < 20; ++m) {
    NewDocumentOptions o;
    o.pages = 12;
    const std::filesystem::path member = dir / cat("Chapter ", m + 1, ".pmd");
    (void)write_file_replacing(member, write_project(document_new(o)).value());
    if (!run("book.add", utf8_from_path(member))) state.SkipWithError("book.add failed");
  }
  UiApp app(engine);
  app.interface_ready = true;
  app.state.openPanel = "book";
  run_steady_frames(state, *window, app);
  std::filesystem::remove_all(dir);
}

BENCHMARK(BM_LayersTabWith5000Items)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PropertiesTabBesideThe5000Items)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BookPanelWith20Members)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
