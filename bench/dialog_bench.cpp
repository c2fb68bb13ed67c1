// One interface frame at 1440 × 900 on SDL's offscreen driver with the
// Paragraph Style Options dialog open on a 200-page document holding 200
// paragraph styles (the style is looked up and resolved again every frame),
// and with Keyboard Shortcuts open over a 200-page document.
// Run pinned to two cores:
//   taskset -c 0,1 build/<dir>/bench/dialog_bench

#include <benchmark/benchmark.h>

#include <string>

#include "bench_window.h"
#include "doc/edit/doc_new.h"
#include "doc/styles.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/styles/style_list_editors.h"
#include "ui/lib/fonts.h"
#include "ui/lib/gl_window.h"
#include "ui/lib/palette.h"

namespace pm {
namespace {

void BM_FrameWithParagraphStyleOptions(benchmark::State& state) {
  const std::unique_ptr<ui::GlWindow> window = bench::open_bench_window(state, "fr");
  if (!window) return;
  ui::GlWindow& w = *window;

  Engine engine = engine_new();
  NewDocumentOptions o;
  o.pages = 200;
  Document doc = document_new(o);
  Styles styles = *doc.styles;
  for (int i = 0; i < 200; ++i) {
    ParagraphStyle s;
    s.name = "Style " + std::to_string(i);
    if (i > 0) s.basedOn = "Style " + std::to_string(i - 1);
    styles.paragraph.push_back(std::move(s));
  }
  doc.styles = share(std::move(styles));
  add_document(engine, doc_slot_new(std::move(doc)));
  UiApp app = new_ui_app(engine, HostServices{});
  app.state.language = "fr";
  sync_interface_language(app);
  json::Object fields;
  fields.insert_or_assign("name", "Style 199");  // the longest based-on chain
  fields.insert_or_assign("section", std::string(state.range(0) == 0 ? "general" : "indents"));
  open_ui_dialog(app, "paragraphStyleOptions", json::Value(std::move(fields)));

  auto run_frame = [&] {
    w.begin_frame();
    show_dialog(app);
    w.end_frame();
  };
  for (int i = 0; i < 3; ++i) run_frame();
  for (auto _ : state) run_frame();
  state.counters["open"] = app.open_dialog ? 1 : 0;
}
BENCHMARK(BM_FrameWithParagraphStyleOptions)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The same frame with Keyboard Shortcuts open: every command and action is
// listed, searched and sorted again each frame. Arg 0 lists everything,
// arg 1 searches "zoom".
void BM_FrameWithKeyboardShortcuts(benchmark::State& state) {
  const std::unique_ptr<ui::GlWindow> window = bench::open_bench_window(state, "fr");
  if (!window) return;
  ui::GlWindow& w = *window;
  Engine engine = engine_new();
  NewDocumentOptions o;
  o.pages = 200;
  add_document(engine, doc_slot_new(document_new(o)));
  UiApp app = new_ui_app(engine, HostServices{});
  app.state.language = "fr";
  sync_interface_language(app);
  json::Object fields;
  fields.insert_or_assign("query", std::string(state.range(0) == 0 ? "" : "zoom"));
  open_ui_dialog(app, "keyboardShortcuts", json::Value(std::move(fields)));
  auto run_frame = [&] {
    w.begin_frame();
    show_dialog(app);
    w.end_frame();
  };
  for (int i = 0; i < 3; ++i) run_frame();
  for (auto _ : state) run_frame();
  state.counters["open"] = app.open_dialog ? 1 : 0;
}
BENCHMARK(BM_FrameWithKeyboardShortcuts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The GREP section with 50 rules, half of them invalid patterns: the rows
// check a pattern only when its text changed, so the counter of checks per
// frame should stay at zero after the first frames.
void BM_FrameWithFiftyGrepRules(benchmark::State& state) {
  const std::unique_ptr<ui::GlWindow> window = bench::open_bench_window(state, "fr");
  if (!window) return;
  ui::GlWindow& w = *window;

  Engine engine = engine_new();
  Document doc = document_new(NewDocumentOptions{});
  Styles styles = *doc.styles;
  ParagraphStyle body;
  body.name = "Body";
  styles.paragraph.push_back(body);
  for (int i = 0; i < 10; ++i) {
    CharacterStyle c;
    c.name = "Char " + std::to_string(i);
    styles.character.push_back(std::move(c));
  }
  doc.styles = share(std::move(styles));
  add_document(engine, doc_slot_new(std::move(doc)));
  UiApp app = new_ui_app(engine, HostServices{});
  app.state.language = "fr";
  sync_interface_language(app);
  json::Array rules;
  for (int i = 0; i < 50; ++i) {
    json::Object rule;
    rule.insert_or_assign("style", "Char " + std::to_string(i % 10));
    rule.insert_or_assign("pattern", i % 2 == 0 ? "\\b(\\d{1,3})(,\\d{3})*\\b" : "(unclosed [group");
    rules.emplace_back(std::move(rule));
  }
  json::Object fields;
  fields.insert_or_assign("name", "Body");
  fields.insert_or_assign("section", "grep");
  fields.insert_or_assign("p.grepStyles", json::Value(std::move(rules)));
  open_ui_dialog(app, "paragraphStyleOptions", json::Value(std::move(fields)));

  auto run_frame = [&] {
    w.begin_frame();
    show_dialog(app);
    w.end_frame();
  };
  for (int i = 0; i < 3; ++i) run_frame();
  const std::size_t checks = grep_row_pattern_checks();
  for (auto _ : state) run_frame();
  state.counters["checks_per_frame"] = benchmark::Counter(
      static_cast<double>(grep_row_pattern_checks() - checks), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameWithFiftyGrepRules)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
