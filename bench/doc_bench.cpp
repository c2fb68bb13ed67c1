// Writing and reading a generated document of 500 spreads (1000 pages) with
// settings and the document-level lists.
#include <benchmark/benchmark.h>

#include <string>

#include "doc/document.h"

namespace bench {
using namespace pm;

constexpr std::size_t kSpreads = 500;

Page page(Id id, double x, PageSide side, std::size_t n) {
  Page p;
  p.id = id;
  p.width = 612;
  p.height = 792;
  p.x = x;
  p.margins = {36, 36, 54, 36};
  p.columns = {2, 12, std::nullopt};
  p.parent = 1;
  p.side = side;
  p.guides = {
      Guide{Orientation::Horizontal, 100.5 + static_cast<double>(n % 50), false, false, std::nullopt, false},
      Guide{Orientation::Vertical, x + 306, false, true, 2, false}};
  if (n % 10 == 0) p.transition = PageTransition{TransitionKind::Dissolve, 1.5, false};
  return p;
}

Document big_document() {
  Document d;
  d.title = "Generated";
  d.settings.bleed = {9, 9, 9, 9};
  d.settings.lists = {{"Figures", true}, {"Tables", false}};
  d.layers = {Layer{2, "Text", {255, 72, 103}}, Layer{3, "Layer 1", {43, 155, 255}}};
  Id next = 10;
  for (std::size_t i = 0; i < kSpreads; ++i) {
    Spread s;
    s.id = next++;
    s.pages = {page(next, 0, PageSide::Left, 2 * i), page(next + 1, 612, PageSide::Right, 2 * i + 1)};
    next += 2;
    d.spreads.push_back(share(std::move(s)));
    if (i % 50 == 0)
      d.sections.push_back(
          Section{2 * i, static_cast<std::uint32_t>(i + 1), NumberStyle::Arabic, "S", "", true});
    d.bookmarks.push_back(Bookmark{"Chapter " + std::to_string(i), 2 * i, {{"Section", 2 * i + 1, {}}}});
    d.hyperlinks.push_back(
        Hyperlink{next++, "Link " + std::to_string(i), HyperlinkSourceItem{i}, DestPage{{2 * i}}});
    Asset a;
    a.id = next++;
    a.name = "image" + std::to_string(i) + ".png";
    a.mime = "image/png";
    a.pixels = {{640, 480}};
    d.assets[a.id] = share(std::move(a));
  }
  DataSource src;
  src.id = next++;
  src.name = "people.csv";
  src.fields_ = {{"Name", DataFieldKind::Text}, {"Photo", DataFieldKind::Image}};
  for (int r = 0; r < 1000; ++r)
    src.rows.push_back({"Person " + std::to_string(r), "p" + std::to_string(r) + ".jpg"});
  d.dataMerge.sources = {std::move(src)};
  d.nextId = next;
  return d;
}

const Document& document() {
  static const Document d = big_document();
  return d;
}

const std::string& document_text() {
  static const std::string text = json::to_text(document());
  return text;
}

}  // namespace bench

static void BM_WriteDocument(benchmark::State& state) {
  const pm::Document& d = bench::document();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = pm::json::to_text(d);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteDocument)->Unit(benchmark::kMillisecond);

// Parsing alone, to tell the tree's share of reading from the records'.
static void BM_ParseDocument(benchmark::State& state) {
  const std::string& text = bench::document_text();
  for (auto _ : state) {
    auto v = pm::json::parse(text);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseDocument)->Unit(benchmark::kMillisecond);

// Parsing the text and reading the document from the tree.
static void BM_ReadDocument(benchmark::State& state) {
  const std::string& text = bench::document_text();
  auto check = pm::json::read_text<pm::Document>(text);
  if (!check || !(*check == bench::document())) state.SkipWithError("the document does not read back equal");
  for (auto _ : state) {
    auto d = pm::json::read_text<pm::Document>(text);
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadDocument)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
