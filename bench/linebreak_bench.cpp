// Line-breaking speed: 64 kB of English in paragraphs of about 800
// characters, set in Source Serif 4 at 10 pt on a 200 pt measure, with the
// hyphenation points of the compiled-in US English data.

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "compose/cluster.h"
#include "compose/hyphen/hyphenate.h"
#include "compose/linebreak.h"
#include "fonts/catalogue.h"
#include "fonts/glyphs.h"
#include "fonts/style_lookup.h"

namespace {

constexpr std::array<std::string_view, 12> kSentences = {
    "The committee agreed that the printing of the annual report should begin immediately.",
    "Several members questioned whether the extraordinary expenditure on typography was justified.",
    "Nevertheless, the manuscript went to the compositor on Tuesday afternoon, with corrections.",
    "Proofs came back within a week, and the editors noticed that the margins were unusually generous.",
    "A careful reader will find that long words such as internationalization hyphenate gracefully.",
    "The binding, a simple case of grey cloth, was chosen for durability rather than for show.",
    "Each chapter opens with a short epigraph, set in italics and aligned to the right margin.",
    "Footnotes were kept to a minimum; where unavoidable, they appear at the foot of the page.",
    "Readers accustomed to newspapers may find the measure rather wide for comfortable reading.",
    "Meanwhile the printer, an old friend of the society, offered a discount for the second edition.",
    "Correspondence about the index continued well into the following spring and summer.",
    "In the end, everyone agreed that the result was handsome, legible and remarkably inexpensive.",
};

struct Paragraph {
  std::vector<pm::ShapedCluster> clusters;
  std::vector<std::uint8_t> hyphens;
};

const pm::FontFace& serif() {
  static pm::FaceRef face = [] {
    static auto cat = pm::build_font_catalogue({});
    return pm::face_or_fallback(pm::FontSet{cat.get(), nullptr}, "Source Serif 4", "Regular");
  }();
  return *face;
}

Paragraph make_paragraph(std::string_view text) {
  Paragraph p;
  const pm::FontFace& face = serif();
  const double scale = 10 / face.units_per_em;
  const double space = pm::glyph_advance(face, pm::glyph_for_char(face, ' ')) * scale;
  const pm::HyphenationSettings settings{5, 2, 2, true};
  std::string word;
  std::size_t word_start = 0;
  auto end_word = [&] {
    if (word.empty()) return;
    for (std::size_t pos : pm::hyphenate_word_with_settings(word, settings))
      p.hyphens[word_start + pos - 1] = 1;
    word.clear();
  };
  for (auto [offset, cp] : pm::utf8::chars(text)) {
    pm::ShapedCluster c;
    c.face = &face;
    c.textOffset = offset;
    c.ch = cp;
    c.fontSize = 10;
    c.unitsScale = scale;
    c.spaceWidth = space;
    c.advance = pm::glyph_advance(face, pm::glyph_for_char(face, cp)) * scale;
    if ((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z')) {
      if (word.empty()) word_start = p.clusters.size();
      pm::utf8::append(word, cp);
    } else {
      end_word();
    }
    p.clusters.push_back(c);
    p.hyphens.push_back(0);
  }
  end_word();
  return p;
}

// 64 kB of text; the sentences come in a different order in each paragraph.
const std::vector<Paragraph>& english() {
  static const std::vector<Paragraph> paragraphs = [] {
    std::vector<Paragraph> out;
    std::size_t total = 0, k = 0;
    while (total < 65536) {
      std::string text;
      while (text.size() < 800) {
        if (!text.empty()) text += ' ';
        text += kSentences[(k * 7 + k / kSentences.size()) % kSentences.size()];
        ++k;
      }
      total += text.size();
      out.push_back(make_paragraph(text));
    }
    return out;
  }();
  return paragraphs;
}

using Breaker = std::vector<pm::LineBreak> (*)(std::span<const pm::ShapedCluster>,
                                               std::span<const std::uint8_t>, const pm::BreakParams&,
                                               pm::LineWidth);

void run(benchmark::State& state, Breaker breaker, bool justify) {
  const auto& paragraphs = english();
  pm::BreakParams params;
  params.justify = justify;
  params.raggedStretch = 20;
  params.letterSpaceMin = -0.05;
  params.letterSpaceMax = 0.1;
  params.glyphScaleMin = 0.98;
  params.glyphScaleMax = 1.02;
  auto width = [](std::size_t) { return 200.0; };
  std::size_t chars = 0, lines = 0;
  for (auto _ : state) {
    for (const Paragraph& p : paragraphs) {
      auto result = breaker(p.clusters, p.hyphens, params, width);
      lines += result.size();
      chars += p.clusters.size();
    }
  }
  benchmark::DoNotOptimize(lines);
  state.counters["chars/s"] = benchmark::Counter(double(chars), benchmark::Counter::kIsRate);
  state.counters["lines"] = double(lines) / double(state.iterations());
}

void BM_TotalFitJustified(benchmark::State& state) { run(state, pm::break_lines_total_fit, true); }
void BM_TotalFitRagged(benchmark::State& state) { run(state, pm::break_lines_total_fit, false); }
void BM_BalancedRagged(benchmark::State& state) { run(state, pm::break_lines_balanced, false); }
void BM_SingleJustified(benchmark::State& state) { run(state, pm::break_lines_single, true); }
void BM_SingleRagged(benchmark::State& state) { run(state, pm::break_lines_single, false); }

BENCHMARK(BM_TotalFitJustified)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TotalFitRagged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BalancedRagged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleJustified)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleRagged)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
