// Moving 100 paragraph styles into a group through the command runner, in a
// document of 500 stories: each move renames every use of the style, so each
// one walks (and copies on write) every story of the document.

#include <benchmark/benchmark.h>

#include <string>

#include "bench_text.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/text/story_ops.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/runner.h"

namespace pm {
namespace {

constexpr std::size_t kStories = 500;
constexpr std::size_t kStyles = 100;

// 50 pages of 10 frames, each with its own story of about 2 KB in four
// paragraphs; the paragraphs use the 100 styles in turn.
Document styled_document() {
  NewDocumentOptions o;
  o.width = bench::kA4Width;
  o.height = bench::kA4Height;
  o.pages = kStories / 10;
  Document doc = document_new(o);
  for (std::size_t i = 0; i < kStyles; ++i)
    styles_mut(doc).paragraph.push_back(
        ParagraphStyle{"Style " + std::to_string(i), "[Basic Paragraph]", std::nullopt, {}, {}, {}});
  const std::string text = bench::body_text(2000);
  std::size_t used = 0;
  for (std::size_t s = 0; s < kStories; ++s) {
    const double y = 36 + 78.0 * static_cast<double>(s % 10);
    auto made = new_text_frame(doc, SpreadList::Doc, s / 10, {36, y, 500, y + 70}, std::nullopt, text,
                               para_format_default());
    if (!made) continue;
    Story& story = story_make_mut(doc, doc.stories.at(made->second));
    for (ParaFormat& p : story.paras.mut()) p.style = "Style " + std::to_string(used++ % kStyles);
  }
  return doc;
}

json::Value group_args() {
  json::Array names;
  for (std::size_t i = 0; i < kStyles; ++i) names.emplace_back("Style " + std::to_string(i));
  json::Object o;
  o.insert_or_assign("kind", json::Value("paragraph"));
  o.insert_or_assign("names", json::Value(std::move(names)));
  o.insert_or_assign("group", json::Value("Heads"));
  return json::Value(std::move(o));
}

void BM_StyleGroup100StylesIn500Stories(benchmark::State& state) {
  const Shared<Document> original = share(styled_document());
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(*original));
  const json::Value args = group_args();
  for (auto _ : state) {
    state.PauseTiming();
    DocSlot& slot = *engine.active_slot();
    slot.document = original;  // every story shared with the original again
    slot.undo.clear();
    slot.redo.clear();
    engine.journal.clear();
    state.ResumeTiming();
    auto r = run_command(engine, "style.group", args);
    if (!r || r->find("renamed")->as_object().size() != kStyles) state.SkipWithError("style.group failed");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_StyleGroup100StylesIn500Stories)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
