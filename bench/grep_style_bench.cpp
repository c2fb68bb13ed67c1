// GREP styles during composition. A paragraph style whose rule reads ahead
// to the paragraph's end from every word, `\w(?=[\s\S]*(?:@|#))`, over one
// long paragraph of prose (10 kB to 1 MB): the rule's work is bounded by the
// paragraph's length, so the composition grows linearly. Beside it the cost
// of an ordinary rule, `\d+`, over one long paragraph and over a 500-page
// story of paragraphs of about 600 bytes, and the same compositions without
// a rule. Instructions: callgrind with --toggle-collect='*measured_grep_compose*'.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <utility>

#include "bench_page.h"
#include "bench_text.h"
#include "compose/compose_story.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/style_ops.h"
#include "doc/styles.h"
#include "doc/text/story_ops.h"

namespace pm {
namespace {

using bench::kA4Height;
using bench::kA4Width;

// `pages` A4 pages with a full-page text frame each, threaded into one
// story of `text` in 10 pt whose paragraph style carries `rule` (none when
// empty) styling its matches bold.
std::pair<Document, Id> document_with_rule(std::size_t pages, const std::string& text,
                                           const std::string& rule) {
  ParaFormat format = para_format_default();
  format.chars.size = 10.0;
  format.chars.leading = LeadingPoints{12.0};
  if (!rule.empty()) format.para.grepStyles = std::vector<GrepStyle>{{"Marked", rule}};
  auto made = bench::threaded_a4_story(pages, kA4Height - 72, text, format);
  CharacterStyle marked{"Marked", std::nullopt, {}, {}};
  marked.chars.fill = "Red";
  styles_mut(made.first).character.push_back(marked);
  return made;
}

// Prose of `bytes` as one paragraph, with a number every few words.
std::string one_paragraph(std::size_t bytes) {
  std::string text = bench::prose_text(bytes);
  for (char& c : text)
    if (c == '\n') c = ' ';
  for (std::size_t at = 50; at + 3 < text.size(); at += 97)
    if (text[at] == ' ') text.replace(at, 3, " 42");
  return text;
}

std::string many_paragraphs(std::size_t bytes) {
  std::string text = bench::body_text(bytes);
  for (std::size_t at = 50; at + 3 < text.size(); at += 97)
    if (text[at] == ' ') text.replace(at, 3, " 42");
  return text;
}

__attribute__((noinline)) ComposedStory measured_grep_compose(const Document& doc, Id story) {
  return compose_story(doc, story, {});
}

void run(benchmark::State& state, std::size_t pages, const std::string& text, const std::string& rule) {
  const auto [doc, story] = document_with_rule(pages, text, rule);
  if (story == 0) {
    state.SkipWithError("no story");
    return;
  }
  std::size_t lines = 0;
  for (auto _ : state) {
    const ComposedStory s = measured_grep_compose(doc, story);
    lines = 0;
    for (const ComposedFrame& f : s.frames) lines += f.lines.size();
    benchmark::DoNotOptimize(s.frames.data());
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// One frame: the paragraph is overset after its first page, but its rules
// are searched over the whole of it.
void BM_LookaheadRuleOneParagraph(benchmark::State& state) {
  run(state, 1, one_paragraph(static_cast<std::size_t>(state.range(0))), "\\w(?=[\\s\\S]*(?:@|#))");
}
BENCHMARK(BM_LookaheadRuleOneParagraph)
    ->Arg(10'000)
    ->Arg(20'000)
    ->Arg(40'000)
    ->Arg(80'000)
    ->Arg(160'000)
    ->Arg(500'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_DigitsRuleOneParagraph(benchmark::State& state) {
  run(state, 1, one_paragraph(1'000'000), state.range(0) ? "\\d+" : "");
}
BENCHMARK(BM_DigitsRuleOneParagraph)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// About 500 pages of 10 pt text.
void BM_DigitsRule500Pages(benchmark::State& state) {
  run(state, 500, many_paragraphs(1'700'000), state.range(0) ? "\\d+" : "");
}
BENCHMARK(BM_DigitsRule500Pages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
