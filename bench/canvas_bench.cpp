// The canvas's page image on a 1200 × 800 page-view area at one pixel per
// point, an A4 page of two-column text and a small frame: a patch after the
// frame moved, a full synchronous redraw, and the latency of a zoom from the
// frame that asks the render thread to the frame that shows its image. Then
// the frame after a character typed on page 1 of a 500-page threaded story
// (recomposition, changed regions and the patch), with frames a third of the
// page tall and with full-page frames.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "bench_page.h"
#include "bench_text.h"
#include "compose/compose_cache.h"
#include "doc/doc_error.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/presets.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "engine/engine.h"
#include "geom/shapes.h"
#include "ui/app_state.h"
#include "ui/canvas/canvas_frame.h"

namespace pm {
namespace {

// A texture that keeps nothing: the figures are the canvas's own work.
class NullTexture final : public CanvasTexture {
 public:
  NullTexture(std::uint32_t w, std::uint32_t h) : w_(w), h_(h) {}
  ImTextureID id() const override { return nullptr; }
  void replace(const std::uint8_t*, std::uint32_t w, std::uint32_t h) override { w_ = w, h_ = h; }
  void update(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, const std::uint8_t*) override {}
  std::uint32_t width() const override { return w_; }
  std::uint32_t height() const override { return h_; }

 private:
  std::uint32_t w_, h_;
};

Document a4_page(Id& small) {
  Document doc = bench::two_column_text_page();
  Item box =
      new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path(Rect{60, 600, 120, 660}));
  box.fill.swatch = "[Black]";
  small = box.id;
  (void)insert_item(doc, SpreadList::Doc, 0, std::move(box));
  return doc;
}

struct CanvasBench {
  CanvasBench() {
    Document doc = a4_page(small);
    add_document(engine, doc_slot_new(std::move(doc)));
    app.canvas_rect = ScreenRect{0, 0, 1200, 800};
    *canvas::canvas_view_mut(app) = CanvasViewRecord{-50, -20, 1, 0, true};
    host.make_texture = [](const std::uint8_t*, std::uint32_t w, std::uint32_t h) {
      return std::make_unique<NullTexture>(w, h);
    };
  }
  void frame() { canvas::keep_image_current(app, host, canvas::canvas_layout(app), 1.0); }
  void move_small(double dx) {
    DocSlot& slot = *engine.active_slot();
    Document copy = *slot.document;
    item_by_id_mut(copy, small)->xf = Affine::translate(dx, 0);
    slot.document = std::make_shared<const Document>(std::move(copy));
    bump_revision(slot);
  }

  Engine engine = engine_new();
  UiApp app{engine};
  canvas::CanvasHost host;
  Id small = 0;
};

void BM_CanvasPatchRedraw(benchmark::State& state) {
  CanvasBench b;
  b.host.render->worker_started = true;
  b.frame();
  double dx = 0;
  for (auto _ : state) {
    dx = dx == 0 ? 30 : 0;
    b.move_small(dx);
    const auto t0 = std::chrono::steady_clock::now();
    b.frame();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["patches"] = double(b.host.render->patch_count);
}
BENCHMARK(BM_CanvasPatchRedraw)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CanvasFullRedraw(benchmark::State& state) {
  CanvasBench b;
  b.host.render->worker_started = true;
  b.frame();
  for (auto _ : state) {
    b.host.render->shown.reset();  // as after a switch of proof colours
    b.frame();
  }
}
BENCHMARK(BM_CanvasFullRedraw)->Unit(benchmark::kMillisecond);

// From the frame that sends the zoom's request to the frame that takes the
// image, frames running back to back.
void BM_CanvasZoomRequestToShown(benchmark::State& state) {
  CanvasBench b;
  b.frame();  // the first image is synchronous; the render thread starts here
  bool in = true;
  for (auto _ : state) {
    canvas::zoom_at(b.app, 600, 400, in ? 1.25 : 0.8);
    in = !in;
    const auto t0 = std::chrono::steady_clock::now();
    b.frame();
    while (b.host.render->pending) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      b.frame();
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["render_ms"] = b.host.last_render_ms;
}
BENCHMARK(BM_CanvasZoomRequestToShown)->UseManualTime()->Unit(benchmark::kMillisecond);

// Resident memory of this process, megabytes.
double resident_mb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return double(resident) * 4096.0 / 1e6;
}

// 500 A4 pages, each with a text frame `frame_height` tall inside 36 pt
// margins, threaded into one story of 10 pt text that fills them.
std::pair<Document, Id> threaded_pages(double frame_height) {
  constexpr std::size_t kPages = 500;
  NewDocumentOptions o;
  o.width = bench::kA4Width;
  o.height = bench::kA4Height;
  o.pages = kPages;
  o.margins = {36, 36, 36, 36};
  Document doc = document_new(o);
  ParaFormat f = para_format_default();
  f.chars.size = 10.0;
  f.chars.leading = LeadingPoints{12.0};
  // About 6,700 bytes fill a full page.
  const std::string text =
      bench::body_text(std::size_t(kPages * 7000 * frame_height / (bench::kA4Height - 72)));
  Id story = 0, previous = 0;
  for (std::size_t i = 0; i < kPages; ++i) {
    const auto r =
        new_text_frame(doc, SpreadList::Doc, i, Rect{36, 36, bench::kA4Width - 36, 36 + frame_height},
                       doc.layers.front().id, i == 0 ? std::string_view(text) : "", f);
    if (!r) break;
    if (i == 0) story = r->second;
    if (previous) (void)thread_frames(doc, previous, r->first);
    previous = r->first;
  }
  return {std::move(doc), story};
}

// Apart, so that callgrind can count it alone (--toggle-collect=*measured_frame*).
[[gnu::noinline]] void measured_frame(UiApp& app, canvas::CanvasHost& host) {
  canvas::keep_image_current(app, host, canvas::canvas_layout(app), 1.0);
}

// One character typed on page 1, then the frame that shows it: the
// recomposition, the changed regions and the patch of the page image. The
// argument is the frames' height in points (0: the full page).
void BM_CanvasFrameAfterEditOn500Pages(benchmark::State& state) {
  const double height = state.range(0) ? double(state.range(0)) : bench::kA4Height - 72;
  auto [doc, story] = threaded_pages(height);
  Engine engine = engine_new();
  UiApp app{engine};
  canvas::CanvasHost host;
  host.make_texture = [](const std::uint8_t*, std::uint32_t w, std::uint32_t h) {
    return std::make_unique<NullTexture>(w, h);
  };
  add_document(engine, doc_slot_new(std::move(doc)));
  app.canvas_rect = ScreenRect{0, 0, 1200, 800};
  *canvas::canvas_view_mut(app) = CanvasViewRecord{-50, -20, 1, 0, true};
  host.render->worker_started = true;
  const auto frame = [&] { canvas::keep_image_current(app, host, canvas::canvas_layout(app), 1.0); };
  std::size_t at = 40;
  const auto type_one = [&] {
    DocSlot& slot = *engine.active_slot();
    Document copy = *slot.document;
    story_insert_text(*story_by_id_mut(copy, story), at++, "e");
    slot.document = std::make_shared<const Document>(std::move(copy));
    bump_revision(slot);
  };
  frame();
  for (int i = 0; i < 5; ++i) {
    type_one();
    frame();
  }
  const double rss0 = resident_mb();
  const std::uint64_t patches = host.render->patch_count;
  for (auto _ : state) {
    type_one();
    const auto t0 = std::chrono::steady_clock::now();
    measured_frame(app, host);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["patched"] = double(host.render->patch_count - patches) / double(state.iterations());
  state.counters["rss_growth_mb"] = resident_mb() - rss0;
}
BENCHMARK(BM_CanvasFrameAfterEditOn500Pages)
    ->Arg(250)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
