// Resolving the character properties of 100,000 runs through paragraph and
// character style chains, as composition does for every run of a story.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "doc/text/resolve.h"

namespace {

using namespace pm;

Styles make_styles() {
  Styles s;
  for (int i = 0; i < 40; ++i) {
    ParagraphStyle p;
    p.name = "Para " + std::to_string(i);
    if (i > 0) p.basedOn = "Para " + std::to_string(i - 1);
    p.para.spaceAfter = i;
    p.chars.size = 9 + i % 5;
    s.paragraph.push_back(p);
    CharacterStyle c;
    c.name = "Char " + std::to_string(i);
    if (i > 0) c.basedOn = "Char " + std::to_string(i - 1);
    c.chars.fontStyle = i % 2 ? "Bold" : "Italic";
    c.chars.tracking = i;
    s.character.push_back(c);
  }
  return s;
}

// Paragraphs of 20 runs each; styles 4 to 8 deep, overrides on every
// third run.
void BM_ResolveRuns(benchmark::State& state) {
  const Styles styles = make_styles();
  const std::size_t kRuns = 100000;
  std::vector<ParaFormat> paras(kRuns / 20);
  for (std::size_t i = 0; i < paras.size(); ++i) {
    paras[i].style = "Para " + std::to_string(4 + i % 5);
    paras[i].para.leftIndent = static_cast<double>(i % 7);
  }
  std::vector<CharRun> runs(kRuns);
  for (std::size_t i = 0; i < kRuns; ++i) {
    runs[i].len = 10;
    runs[i].format.style = i % 2 ? "[None]" : "Char " + std::to_string(i % 8);
    if (i % 3 == 0) runs[i].format.over.fill = "Red";
  }
  for (auto _ : state) {
    double sum = 0;
    for (std::size_t p = 0; p < paras.size(); ++p) {
      ResolvedPara r = resolve_para_format(styles, paras[p]);
      for (std::size_t k = p * 20; k < p * 20 + 20; ++k)
        sum += resolve_char_format(styles, r.chars, runs[k]).size;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRuns));
}
BENCHMARK(BM_ResolveRuns)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
