// xml.validate over a document of 10,000 tagged text frames (the structure
// XML is written, read back and checked against a DTD), and the matching of
// 10,000 children against a content model of nested repeats.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/text/story_ops.h"
#include "engine/cmd/xml/xml.h"
#include "engine/dtd/dtd.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/runner.h"

namespace {
using namespace pm;

Engine& ten_thousand_tagged_frames() {
  static Engine* engine = [] {
    NewDocumentOptions options;
    options.width = 600;
    options.height = 800;
    options.pages = 100;
    Document doc = document_new(options);
    for (std::size_t i = 0; i < 10'000; ++i) {
      const double y = static_cast<double>(i % 100) * 7;
      auto made = new_text_frame(doc, SpreadList::Doc, i / 100, {36, y, 500, y + 6}, std::nullopt,
                                 i % 100 == 0 ? "Heading" : "Some body text & more", para_format_default());
      if (!made) std::abort();
      item_by_id_mut(doc, made->first)->xmlTag = i % 100 == 0 ? "head" : (i % 3 ? "para" : "note");
    }
    doc.xml.root = "doc";
    doc.xml.dtd =
        "<!ENTITY % inline \"#PCDATA | em\"><!ELEMENT doc (head, (para | note)*)*><!ELEMENT head (%inline;)*>"
        "<!ELEMENT para (%inline;)*><!ELEMENT note (%inline;)*><!ELEMENT em (#PCDATA)>";
    auto* e = new Engine(engine_new());
    e->commands = command_registry();
    add_document(*e, doc_slot_new(std::move(doc)));
    return e;
  }();
  return *engine;
}

void BM_ValidateTenThousandTaggedFrames(benchmark::State& state) {
  Engine& engine = ten_thousand_tagged_frames();
  for (auto _ : state) {
    auto r = run_command(engine, "xml.validate", json::Value(json::Object{}));
    if (!r || !r->find("valid")->as_bool()) state.SkipWithError("validation failed");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ValidateTenThousandTaggedFrames)->Unit(benchmark::kMillisecond);

// ((a, b?)*, (c | d)+)* against a, b, a, c, d, a, ... : every position is
// reachable in several ways.
void BM_MatchTenThousandChildrenNestedRepeats(benchmark::State& state) {
  auto tokens = tokenize_content_model("((a, b?)*, (c | d)+)*");
  std::size_t pos = 0;
  auto particle = parse_content_particle(tokens, pos);
  if (!particle) std::abort();
  std::vector<std::string> names;
  const char* cycle[] = {"a", "b", "a", "c", "d"};
  for (std::size_t i = 0; i < static_cast<std::size_t>(state.range(0)); ++i) names.push_back(cycle[i % 5]);
  for (auto _ : state) {
    auto reach = match_content_particle(*particle, names, 0);
    if (reach.empty() || reach.back() != names.size()) state.SkipWithError("no match");
    benchmark::DoNotOptimize(reach);
  }
}
BENCHMARK(BM_MatchTenThousandChildrenNestedRepeats)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

// ((((a)*)*)*)* against 200, 2,000 and 20,000 children: a backtracking
// matcher took more than 30 s at 200.
void BM_MatchNestedStars(benchmark::State& state) {
  auto tokens = tokenize_content_model("((((a)*)*)*)*");
  std::size_t pos = 0;
  auto particle = parse_content_particle(tokens, pos);
  if (!particle) std::abort();
  const std::vector<std::string> names(static_cast<std::size_t>(state.range(0)), "a");
  for (auto _ : state) {
    auto reach = match_content_particle(*particle, names, 0);
    if (reach.empty() || reach.back() != names.size()) state.SkipWithError("no match");
    benchmark::DoNotOptimize(reach);
  }
}
BENCHMARK(BM_MatchNestedStars)->Arg(200)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
