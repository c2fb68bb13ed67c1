// Inputs whose cost used to grow faster than their size, through the
// commands a user runs: tagged text of many paragraph-style definitions
// placed (1,000 to 100,000), an older project of many paragraphs opened
// (10,000 to 100,000, and one paragraph of 100,000 entities), and data files
// the merge refuses or warns about (an open quote of 500,000 lines).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/base64.h"
#include "base/utf8.h"
#include "doc/edit/doc_new.h"
#include "engine/engine.h"
#include "engine/runner.h"

namespace {
using namespace pm;
namespace fs = std::filesystem;

json::Value object_of(std::initializer_list<std::pair<const char*, json::Value>> members) {
  json::Object o;
  for (const auto& [k, v] : members) o.insert_or_assign(k, v);
  return json::Value(std::move(o));
}

std::string tagged_style_definitions(std::size_t n) {
  std::string text = "<ASCII-WIN>\r\n<Version:7>\r\n";
  for (std::size_t i = 0; i < n; ++i)
    text += "<DefineParaStyle:Style " + std::to_string(i) + "=<cSize:10.000000>>\r\n";
  return text + "<ParaStyle:Style 0>Text";
}

void BM_PlaceTaggedStyleDefinitions(benchmark::State& state) {
  const std::string args_base64 =
      base64_encode(tagged_style_definitions(static_cast<std::size_t>(state.range(0))));
  // One iteration each: the engine is made before the timed loop and
  // dropped after it.
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(document_new(new_document_options_default())));
  for (auto _ : state) {
    auto r =
        run_command(engine, "file.place",
                    object_of({{"base64", json::Value(args_base64)}, {"name", json::Value("styles.txt")}}));
    if (!r) state.SkipWithError(fmt_command_error(r.error()).c_str());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_PlaceTaggedStyleDefinitions)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

const fs::path& legacy_file(std::size_t paragraphs, bool entities) {
  static fs::path path;
  path = fs::temp_directory_path() /
         ("pm-text-place-bench-" + std::to_string(paragraphs) + (entities ? "e" : "") + ".kvbe");
  std::string html;
  if (entities) {
    html = "<p>";
    for (std::size_t i = 0; i < paragraphs; ++i) html += "&amp;";
    html += "</p>";
  } else {
    for (std::size_t i = 0; i < paragraphs; ++i) html += "<p>x</p>";
  }
  std::ofstream(path, std::ios::binary)
      << R"({"format":"kvbe-1","pages":["p"],"stories":[{"id":"s","html":")" << html
      << R"("}],"frames":[{"page":"p","kind":"text","story":"s","w":400,"h":600}]})";
  return path;
}

void open_legacy(benchmark::State& state, bool entities) {
  const fs::path path = legacy_file(static_cast<std::size_t>(state.range(0)), entities);
  Engine engine = engine_new();
  for (auto _ : state) {
    auto r = run_command(engine, "file.open", object_of({{"path", json::Value(utf8_from_path(path))}}));
    if (!r) state.SkipWithError(fmt_command_error(r.error()).c_str());
    benchmark::DoNotOptimize(engine.docs.size());
  }
  fs::remove(path);
}

void BM_OpenOlderProjectParagraphs(benchmark::State& state) { open_legacy(state, false); }
BENCHMARK(BM_OpenOlderProjectParagraphs)
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_OpenOlderProjectEntities(benchmark::State& state) { open_legacy(state, true); }
BENCHMARK(BM_OpenOlderProjectEntities)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A 2.5 MB CSV whose second record opens a quote it never closes, chosen as
// the merge's data source: refused past the paragraph cap.
void BM_SelectCsvWithOpenQuote(benchmark::State& state) {
  std::string csv = "name,city\n\"Ada,";
  for (int64_t i = 0; i < state.range(0); ++i) csv += "line\n";
  const fs::path path = fs::temp_directory_path() / "pm-text-place-bench-open-quote.csv";
  std::ofstream(path, std::ios::binary) << csv;
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(document_new(new_document_options_default())));
  for (auto _ : state) {
    auto r =
        run_command(engine, "data.source.select", object_of({{"path", json::Value(utf8_from_path(path))}}));
    state.counters["refused"] = r ? 0 : 1;
    benchmark::DoNotOptimize(r);
  }
  fs::remove(path);
}
BENCHMARK(BM_SelectCsvWithOpenQuote)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
