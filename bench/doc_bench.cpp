// Writing, reading and comparing a generated document of 500 spreads (1000
// pages) with settings and the document-level lists.
#include <benchmark/benchmark.h>

#include <map>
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

Document big_document(std::size_t spreads = kSpreads) {
  Document d;
  d.title = "Generated";
  d.settings.bleed = {9, 9, 9, 9};
  d.settings.lists = {{"Figures", true}, {"Tables", false}};
  d.layers = {Layer{2, "Text", {255, 72, 103}}, Layer{3, "Layer 1", {43, 155, 255}}};
  Id next = 10;
  for (std::size_t i = 0; i < spreads; ++i) {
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

// The document at `spreads` spreads, made once for each size.
const Document& document_of(std::size_t spreads) {
  static std::map<std::size_t, Document> made;
  auto it = made.find(spreads);
  if (it == made.end()) it = made.emplace(spreads, big_document(spreads)).first;
  return it->second;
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

// A document against its copy, as undo and each edit compare snapshots: the
// shared parts are one, and found equal by identity. At 250 to 16,000 pages.
static void BM_EqualCopies(benchmark::State& state) {
  const pm::Document& d = bench::document_of(static_cast<std::size_t>(state.range(0)));
  const pm::Document copy = d;
  for (auto _ : state) {
    bool equal = copy == d;
    benchmark::DoNotOptimize(equal);
    bool spine = equal_apart_from_stories(copy, d);  // found by its arguments
    benchmark::DoNotOptimize(spine);
  }
}
BENCHMARK(BM_EqualCopies)->Arg(125)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);

// Against the same document read back, which shares nothing: every part is
// compared by value.
static void BM_EqualReadBack(benchmark::State& state) {
  const pm::Document& d = bench::document_of(static_cast<std::size_t>(state.range(0)));
  const auto back = pm::json::read_text<pm::Document>(pm::json::to_text(d));
  if (!back) return state.SkipWithError("the document does not read back");
  for (auto _ : state) {
    bool equal = *back == d;
    benchmark::DoNotOptimize(equal);
  }
}
BENCHMARK(BM_EqualReadBack)->Arg(125)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
