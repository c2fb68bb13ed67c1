// One interface frame at 1440×900 with 50 right-to-left labels, drawn by
// the offscreen window (GL over EGL, no display).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ui/lib/fonts.h"
#include "ui/lib/gl_window.h"
#include "ui/rtl/rtl_widgets.h"

namespace {

using namespace pm::ui;

// One frame of `labels` right-to-left labels (0: the empty frame, the cost of
// drawing and rasterising alone).
void BM_FrameWithRtlLabels(benchmark::State& state) {
  auto opened = GlWindow::open({1440, 900, true, "bench"});
  if (!opened) {
    state.SkipWithError(("no GL context: " + opened.error().message).c_str());
    return;
  }
  GlWindow& window = **opened;
  setup_ui_fonts(window.context(), "fr");
  window.reload_fonts();
  const std::vector<std::string> words = {"مساحة", "العمل", "التصميم", "الطباعة", "שלום", "كتاب", "صفحة"};
  std::vector<std::string> labels;
  for (int i = 0; i < int(state.range(0)); ++i)
    labels.push_back(words[std::size_t(i) % words.size()] + " " +
                     words[std::size_t(i * 3 + 1) % words.size()] + " (" + std::to_string(i) + ")");
  auto frame = [&] {
    window.begin_frame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(1440, 900));
    ImGui::Begin("labels", nullptr, ImGuiWindowFlags_NoDecoration);
    for (const std::string& l : labels) rtl_label_str(l);
    ImGui::End();
    window.end_frame();
  };
  frame();  // fonts and glyph textures uploaded
  for (auto _ : state) frame();
  state.SetLabel("ms per frame = real time");
}
BENCHMARK(BM_FrameWithRtlLabels)->Arg(50)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
