// The heap a long plain story costs beyond its text: 200,000 short
// paragraphs in one format, made by typing the text in and by reading a
// document holding it back from its file form (less the rest of that
// document, a few kilobytes). Run pinned to one core:
//   taskset -c 0 build/<dir>/bench/story_memory_bench
// The counter `heap_per_para` is the heap in use (mallinfo2) after making
// the story (the small blocks and the mapped large ones), less before and less the text's own bytes, per
// paragraph.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstddef>
#include <optional>
#include <string>

#include "base/json/mapping.h"
#include "base/json/node.h"
#include "base/shared.h"
#include "doc/document.h"
#include "doc/document_node.h"
#include "doc/edit/doc_new.h"
#include "doc/story.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"

namespace pm {
namespace {

constexpr std::size_t kParagraphs = 200000;

std::string plain_lines() {
  std::string text;
  for (std::size_t i = 0; i < kParagraphs; ++i) text += "Line " + std::to_string(i) + "\n";
  text.pop_back();
  return text;
}

// Small blocks and the large ones malloc maps on their own.
std::size_t heap_in_use() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

void count(benchmark::State& state, const Story& s, std::size_t before) {
  const double beyond = double(heap_in_use()) - double(before) - double(s.text.capacity());
  state.counters["paragraphs"] = double(s.paras.size());
  state.counters["heap_per_para"] = beyond / double(s.paras.size());
}

void BM_PlainParagraphsTyped(benchmark::State& state) {
  const std::string text = plain_lines();
  for (auto _ : state) {
    const std::size_t before = heap_in_use();
    Story s = story_new(1);
    story_insert_text(s, 0, text);
    count(state, s, before);
    benchmark::DoNotOptimize(&s.paras.front());
  }
}
BENCHMARK(BM_PlainParagraphsTyped)->Unit(benchmark::kMillisecond)->Iterations(1);

// Read back as a project's document text is: parsed into a tape, then the
// records straight from it.
void BM_PlainParagraphsRead(benchmark::State& state) {
  Document doc = document_new(NewDocumentOptions{});
  Story made = story_new(1);
  story_insert_text(made, 0, plain_lines());
  doc.stories[1] = share(std::move(made));
  const std::string file = json::to_text(doc);
  doc = Document{};
  auto read = [&]() -> std::optional<Document> {
    const auto tape = json::parse_tape(file, false);
    if (!tape) return std::nullopt;
    auto d = read_document_node(tape->root());
    if (!d) return std::nullopt;
    return std::move(*d);
  };
  // The parser keeps its room for the next text of that size: made first,
  // so that only the document counts.
  if (!read()) {
    state.SkipWithError("the document did not read back");
    return;
  }
  for (auto _ : state) {
    const std::size_t before = heap_in_use();
    std::optional<Document> d = read();
    if (!d) {
      state.SkipWithError("the document did not read back");
      return;
    }
    const Story& s = *d->stories.at(1);
    count(state, s, before);
    benchmark::DoNotOptimize(&s.paras.front());
  }
}
BENCHMARK(BM_PlainParagraphsRead)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
