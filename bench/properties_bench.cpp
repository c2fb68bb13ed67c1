// One interface frame at 1440 × 900 on SDL's offscreen driver with the
// caret in a story threaded through 200 pages: the properties panel in the
// dock (its text sections run the selection-attributes query), then the same
// with the Preflight panel open in the flyout (its findings are kept until the
// document's next revision, so a steady frame draws them without checking).
// Run pinned to two cores:
//   taskset -c 0,1 build/<dir>/bench/properties_bench

#include <benchmark/benchmark.h>

#include "bench_window.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_new.h"
#include "doc/text/story_ops.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/canvas/canvas_frame.h"
#include "ui/frame/frame_layout.h"
#include "ui/lib/canvas_texture.h"
#include "ui/lib/fonts.h"
#include "ui/lib/gl_window.h"
#include "ui/lib/palette.h"

namespace pm {
namespace {

void run_properties_frames(benchmark::State& state, const char* flyout) {
  const std::unique_ptr<ui::GlWindow> window = bench::open_bench_window(state, "");
  if (!window) return;
  ui::GlWindow& w = *window;

  Engine engine = engine_new();
  NewDocumentOptions o;
  o.pages = 200;
  o.facingPages = false;
  Document doc = document_new(o);
  std::string text;
  for (int i = 0; i < 4000; ++i) text += "Stories of the sea, told again for readers who like long nights. ";
  Id first = 0, previous = 0, story = 0;
  for (std::size_t s = 0; s < doc.spreads.size(); ++s) {
    auto made = new_text_frame(doc, SpreadList::Doc, s, {36, 36, 576, 756}, doc.layers.front().id,
                               s == 0 ? std::string_view(text) : std::string_view(), para_format_default());
    if (!made) continue;
    if (previous) (void)thread_frames(doc, previous, made->first);
    if (!first) {
      first = made->first;
      story = made->second;
    }
    previous = made->first;
  }
  add_document(engine, doc_slot_new(std::move(doc)));
  DocSlot& slot = engine.docs[*engine.active];
  slot.selection.items = {first};
  TextSelection caret;
  caret.frame = first;
  caret.ref.story = story;
  caret.anchor = caret.focus = 10;
  slot.selection.text = caret;

  UiApp app(engine);
  app.interface_ready = true;
  app.state.controlBar = true;
  if (flyout) app.state.openPanel = flyout;
  canvas::CanvasHost host;
  host.make_texture = make_gl_canvas_texture;
  host.render->worker_started = true;
  frame::FrameHooks hooks;
  auto run_frame = [&] {
    w.begin_frame();
    frame::show_ui_frame(app, host, hooks);
    w.end_frame();
  };
  for (int i = 0; i < 3; ++i) run_frame();
  for (auto _ : state) run_frame();
}

void BM_CaretInLongStoryWithPropertiesPanel(benchmark::State& state) {
  run_properties_frames(state, nullptr);
}
void BM_CaretInLongStoryWithPreflightOpen(benchmark::State& state) {
  run_properties_frames(state, "preflight");
}

BENCHMARK(BM_CaretInLongStoryWithPropertiesPanel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaretInLongStoryWithPreflightOpen)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
