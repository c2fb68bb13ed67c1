// A frame of the idle window, 1440 × 900 on the offscreen driver, with a
// merged document open: one letter-size page per record, each with its
// greeting in a text frame of its own story, a QR code and a picture, as a
// data merge of text, code and image fields makes them. The argument pairs
// are the records and whether frame edges are shown.
// Counted alone with --toggle-collect='*measured_window_frame*',
// --instr-atstart=no (the building of the document is not instrumented) and
// PRESSMERE_SYNC_RENDER=1 (no render thread).

#include <benchmark/benchmark.h>
#include <stdlib.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <chrono>
#include <sstream>
#include <string>

#include "app/application.h"
#include "base/strings.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "engine/engine.h"
#include "geom/qr.h"
#include "geom/shapes.h"
#include "images/pixmap.h"
#include "ui/app_state.h"

namespace pm::app {
namespace {

Document merged_cards(int records) {
  NewDocumentOptions o;
  o.title = "Cards";
  o.width = 612;
  o.height = 792;
  o.pages = static_cast<std::uint64_t>(records);
  o.facingPages = false;
  Document doc = document_new(o);
  const Id layer = doc.layers.front().id;
  Pixmap logo;
  logo.width = 400;
  logo.height = 200;
  logo.pixels = std::vector<std::uint8_t>(std::size_t{400} * 200 * 4, 200);
  Asset asset;
  asset.id = issue_id(doc);
  asset.name = "logo.png";
  asset.mime = "image/png";
  asset.pixels = std::pair<std::uint32_t, std::uint32_t>{400, 200};
  asset.bytes = share(encode_png(logo));
  const Id logo_id = asset.id;
  doc.assets[logo_id] = share(std::move(asset));
  // Every record's code has the same size: one path stands for them all.
  const Rect code_box{36, 200, 186, 350};
  const PathData code_path = *qr_code_path("code-12345", code_box);
  for (std::size_t s = 0; s < doc.spreads.size(); ++s) {
    (void)new_text_frame(doc, SpreadList::Doc, s, {36, 36, 336, 136}, layer, cat("Dear Person ", s),
                         ParaFormat{});
    Item code = new_item(issue_id(doc), layer, Shape::Path, code_path);
    code.fill = fill_with_swatch("[Black]");
    Item frame = new_item(issue_id(doc), layer, Shape::Rectangle, rect_path(code_box));
    Group group;
    group.items.push_back(share(std::move(code)));
    frame.content = std::move(group);
    (void)insert_item(doc, SpreadList::Doc, s, std::move(frame));
    Item picture = new_item(issue_id(doc), layer, Shape::Rectangle, rect_path({236, 200, 536, 350}));
    Graphic g;
    g.asset = logo_id;
    g.size = {400, 200};
    g.xf = Affine{0.75, 0, 0, 0.75, 236, 200};
    picture.content = g;
    (void)insert_item(doc, SpreadList::Doc, s, std::move(picture));
  }
  return doc;
}

struct WindowFrame {
  std::unique_ptr<AppWindow> window;
  std::unique_ptr<Application> app;
  FrameInput input;
  void operator()() {
    static constexpr float kClear[4] = {8 / 255.f, 8 / 255.f, 8 / 255.f, 180 / 255.f};
    app->prepare_frame();
    window->begin_frame(input, [&] { return app->filter_raw_input(); });
    app->run_frame_step(input);
    app->show_frame();
    window->end_frame(kClear);
  }
};

// Apart, so that callgrind can count it alone.
[[gnu::noinline]] void measured_window_frame(WindowFrame& frame) { frame(); }

void BM_WindowFrameMergedRecords(benchmark::State& state) {
  ::setenv("PRESSMERE_NO_PREFS", "1", 1);
  WindowOptions options;
  options.video_driver = "offscreen";
  auto window = AppWindow::open(options);
  if (!window) {
    state.SkipWithError("no offscreen window");
    return;
  }
  WindowFrame frame;
  frame.window = std::move(*window);
  std::ostringstream err;
  frame.app = Application::create(LaunchSettings{}, *frame.window, err);
  add_document(frame.app->engine(), doc_slot_new(merged_cards(static_cast<int>(state.range(0)))));
  frame.app->ui().state.frameEdges = state.range(1) != 0;
  frame.window->set_continuous(true);
  // Fonts, theme, fitting, the first page image, and what the end of the
  // font scan sets off (a check of every story's fonts), for three seconds.
  const auto warm_until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  for (int i = 0; i < 8 || std::chrono::steady_clock::now() < warm_until; ++i) frame();
  CALLGRIND_START_INSTRUMENTATION;
  for (auto _ : state) measured_window_frame(frame);
  CALLGRIND_STOP_INSTRUMENTATION;
  frame.app.reset();
}
BENCHMARK(BM_WindowFrameMergedRecords)
    ->Args({10000, 1})
    ->Args({40000, 1})
    ->Args({40000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace
}  // namespace pm::app

BENCHMARK_MAIN();
