// Parsing and reading a generated document-like JSON text of about 20 MB.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <string>

#include "base/json/mapping.h"

namespace bench {
using namespace pm;

struct Run {
  std::uint64_t len = 0;
  std::optional<std::string> style;
  std::optional<double> size;
  template <class V>
  static void fields(V& v) {
    v("len", &Run::len, json::required).as_usize();
    v("style", &Run::style, json::optional).when(json::if_some);
    v("size", &Run::size, json::optional).when(json::if_some);
  }
  static constexpr std::string_view type_name = "Run";
};

struct Item {
  Id id = 0;
  std::string name;
  std::array<double, 6> xf{1, 0, 0, 1, 0, 0};
  std::vector<std::array<double, 2>> points;
  double opacity = 1;
  bool locked = false;
  template <class V>
  static void fields(V& v) {
    v("id", &Item::id, json::required);
    v("name", &Item::name);
    v("xf", &Item::xf);
    v("points", &Item::points);
    v("opacity", &Item::opacity);
    v("locked", &Item::locked);
  }
  static constexpr std::string_view type_name = "Item";
};

struct Story {
  std::string text;
  std::vector<Run> chars;
  template <class V>
  static void fields(V& v) {
    v("text", &Story::text, json::required);
    v("chars", &Story::chars);
  }
  static constexpr std::string_view type_name = "Story";
};

struct Doc {
  std::string title;
  std::vector<Shared<Item>> items;
  std::map<Id, Shared<Story>> stories;
  template <class V>
  static void fields(V& v) {
    v("title", &Doc::title, json::required);
    v("items", &Doc::items);
    v("stories", &Doc::stories);
  }
  static constexpr std::string_view type_name = "Doc";
};

const std::string& document_text() {
  static const std::string text = [] {
    Doc d;
    d.title = "Benchmark";
    Id id = 1;
    std::size_t approx = 0;
    while (approx < 20u << 20) {
      Item it;
      it.id = id++;
      it.name = "Frame " + std::to_string(it.id);
      it.xf = {1, 0, 0, 1, 36.5 + static_cast<double>(it.id % 100), 72.25};
      for (int p = 0; p < 8; ++p) it.points.push_back({p * 12.5, p * 0.1});
      d.items.push_back(share(it));
      Story s;
      s.text = "The quick brown fox jumps over the lazy dog, again and again. ";
      s.chars = {Run{20, "Emphasis", 12}, Run{43, std::nullopt, std::nullopt}};
      d.stories.emplace(id++, share(s));
      approx += 700;
    }
    return json::to_text(d);
  }();
  return text;
}
}  // namespace bench

static void BM_ParseDocument(benchmark::State& state) {
  const std::string& text = bench::document_text();
  for (auto _ : state) {
    auto v = pm::json::parse(text);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseDocument)->Unit(benchmark::kMillisecond);

// simdjson's DOM parse of the same text, the ceiling for BM_ParseDocument: one
// parser kept across runs, the padded copy made once.
static void BM_SimdjsonDomParse(benchmark::State& state) {
  const simdjson::padded_string text(bench::document_text());
  simdjson::dom::parser parser;
  for (auto _ : state) {
    auto doc = parser.parse(text);
    if (doc.error()) state.SkipWithError(simdjson::error_message(doc.error()));
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SimdjsonDomParse)->Unit(benchmark::kMillisecond);

static void BM_ParseAndReadDocument(benchmark::State& state) {
  const std::string& text = bench::document_text();
  for (auto _ : state) {
    auto d = pm::json::read_text<bench::Doc>(text);
    if (!d) state.SkipWithError(d.error().message.c_str());
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseAndReadDocument)->Unit(benchmark::kMillisecond);

static void BM_WriteDocument(benchmark::State& state) {
  auto d = pm::json::read_text<bench::Doc>(bench::document_text());
  for (auto _ : state) {
    std::string out = pm::json::to_text(*d);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bench::document_text().size()));
}
BENCHMARK(BM_WriteDocument)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
