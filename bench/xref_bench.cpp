// One interface frame at 1440 × 900 on SDL's offscreen driver with the
// cross-reference destination lists over a 200-page document (a framed
// story of five paragraphs on each page): the paragraph list is built anew
// from the document every frame. Arg 0: every paragraph; arg 1: a style
// filter that one paragraph in five passes. Run pinned to two cores:
//   taskset -c 0,1 build/<dir>/bench/xref_bench
// Also the text of one cross-reference whose format repeats <fullPara />
// 100,000 times, its target a paragraph of 200 bytes.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_window.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_new.h"
#include "doc/text/story_ops.h"
#include "doc/text/xref_format.h"
#include "ui/dialogs/text/xref_lists.h"
#include "ui/lib/gl_window.h"

namespace pm {
namespace {

Document xref_bench_document() {
  NewDocumentOptions o;
  o.pages = 200;
  Document doc = document_new(o);
  std::string text;
  for (int p = 0; p < 5; ++p) {
    if (p) text += '\n';
    text +=
        "Paragraph " + std::to_string(p) + " of the page, long enough to be cut after fifty-two characters.";
  }
  ParaFormat head = para_format_default();
  head.style = "Head";
  for (std::size_t page = 0; page < 200; ++page) {
    auto made = new_text_frame(doc, SpreadList::Doc, page, Rect{36, 36, 300, 500}, std::nullopt, text,
                               para_format_default());
    if (!made) continue;
    make_mut(doc.stories.at(made->second)).paras.mut().at(0) = head;
  }
  return doc;
}

void BM_FrameWithCrossReferenceLists(benchmark::State& state) {
  const std::unique_ptr<ui::GlWindow> window = bench::open_bench_window(state, "fr");
  if (!window) return;
  ui::GlWindow& w = *window;
  const Document doc = xref_bench_document();
  const std::vector<std::string> styles{std::string(kAllParagraphs), "[Basic Paragraph]", "Head"};
  const std::string filter = state.range(0) == 0 ? std::string(kAllParagraphs) : std::string("Head");
  json::Value fields = json::Object{};
  std::size_t rows = 0;
  auto run_frame = [&] {
    w.begin_frame();
    ImGui::SetNextWindowPos(ImVec2(400, 200));
    ImGui::Begin("New Cross-Reference", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
    xref_destination_row_ui(styles, filter, doc, fields);
    ImGui::End();
    w.end_frame();
  };
  for (int i = 0; i < 3; ++i) run_frame();
  for (auto _ : state) run_frame();
  rows = xref_paragraph_rows(doc, filter).size();
  state.counters["rows"] = double(rows);
}
BENCHMARK(BM_FrameWithCrossReferenceLists)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_XrefText100000FullParas(benchmark::State& state) {
  std::string definition;
  for (int i = 0; i < 100000; ++i) definition += "<fullPara />";
  XrefTexts texts;
  texts.para_text = std::string(200, 'x');
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string shown = render_xref_format(definition, texts);
    bytes = shown.size();
    benchmark::DoNotOptimize(shown);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_XrefText100000FullParas)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
