// One interface frame at 1440 × 900 on SDL's offscreen driver with the
// Track Changes panel open in the flyout over a story holding 2,000 tracked
// changes (1,000 added and 1,000 deleted runs): the steady frame, once the
// list was asked for the document's revision; beside it the same frame with
// the flyout closed. Run pinned to two cores:
//   taskset -c 0,1 build/<dir>/bench/track_changes_bench

#include <benchmark/benchmark.h>

#include "bench_window.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/text/story_ops.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "ui/app_state.h"
#include "ui/canvas/canvas_frame.h"
#include "ui/frame/frame_layout.h"
#include "ui/lib/canvas_texture.h"
#include "ui/lib/gl_window.h"

namespace pm {
namespace {

constexpr int kTrackedRuns = 2000;

void run_track_changes_frames(benchmark::State& state, bool panel_open) {
  const std::unique_ptr<ui::GlWindow> window = bench::open_bench_window(state, "");
  if (!window) return;
  ui::GlWindow& w = *window;

  Engine engine = engine_new();
  NewDocumentOptions o;
  o.pages = 4;
  o.facingPages = false;
  Document doc = document_new(o);
  // Runs of 12 bytes: added, plain, deleted, plain, …
  const std::string piece = "Words added ";
  std::string text;
  for (int i = 0; i < 2 * kTrackedRuns; ++i) text += piece;
  auto made = new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 576, 756}, doc.layers.front().id, text,
                             para_format_default());
  if (!made) {
    state.SkipWithError("no text frame");
    return;
  }
  Story& story = story_make_mut(doc.stories.at(made->second));
  const CharRun base = story.chars.front();
  story.chars.clear();
  for (int i = 0; i < 2 * kTrackedRuns; ++i) {
    CharRun run = base;
    run.len = piece.size();
    if (i % 4 == 0) run.format.over.change = ChangeMark::Inserted;
    if (i % 4 == 2) run.format.over.change = ChangeMark::Deleted;
    story.chars.push_back(run);
  }
  add_document(engine, doc_slot_new(std::move(doc)));
  const CommandResult listed = run_command(engine, "changes.list", json::Object{});
  if (!listed || !listed->is_array() || listed->as_array().size() != std::size_t(kTrackedRuns)) {
    state.SkipWithError("the story does not hold 2,000 changes");
    return;
  }

  UiApp app(engine);
  app.interface_ready = true;
  if (panel_open) app.state.openPanel = "trackChanges";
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
  state.counters["changes"] = kTrackedRuns;
}
void BM_TrackChangesPanelWith2000Changes(benchmark::State& state) { run_track_changes_frames(state, true); }
// The same frame with the flyout closed: what the panel adds is the difference.
void BM_SameFrameWithoutThePanel(benchmark::State& state) { run_track_changes_frames(state, false); }
BENCHMARK(BM_TrackChangesPanelWith2000Changes)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SameFrameWithoutThePanel)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
