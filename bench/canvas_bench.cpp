// The canvas's page image on a 1200 × 800 page-view area at one pixel per
// point, an A4 page of two-column text and a small frame: a patch after the
// frame moved, a full synchronous redraw, and the latency of a zoom from the
// frame that asks the render thread to the frame that shows its image.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "bench_page.h"
#include "compose/compose_cache.h"
#include "doc/doc_error.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/presets.h"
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

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
