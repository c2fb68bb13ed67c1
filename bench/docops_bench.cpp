// Document operations: a new 1000-page document, the topmost item under a
// point among 10,000, and the copy of a 1000-page document for an edit of
// one item, with the bytes that copy allocates.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "geom/shapes.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<std::size_t> g_bytes{0};
std::atomic<std::size_t> g_allocations{0};
}  // namespace

// Counts what is allocated while g_counting is set. GCC sees malloc behind
// operator new once these are inlined and takes the pair for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) {
    g_bytes.fetch_add(size, std::memory_order_relaxed);
    g_allocations.fetch_add(1, std::memory_order_relaxed);
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace bench {
using namespace pm;

Document document_of(std::uint64_t pages) {
  NewDocumentOptions o = new_document_options_default();
  o.pages = pages;
  return document_new(o);
}

void BM_DocumentNew1000Pages(benchmark::State& state) {
  for (auto _ : state) {
    Document doc = document_of(1000);
    benchmark::DoNotOptimize(doc.spreads.data());
  }
}
BENCHMARK(BM_DocumentNew1000Pages)->Unit(benchmark::kMillisecond);

// 10,000 boxes of 20 × 20 points in a 100 × 100 grid on one spread, on two
// layers; every fifth has a stroke.
Document crowded_spread() {
  Document doc = document_of(1);
  doc.layers.push_back(Layer{issue_id(doc), "Layer 2", {}, true, false, true, true, false});
  for (int i = 0; i < 10'000; ++i) {
    const double x = (i % 100) * 25.0, y = (i / 100) * 25.0;
    Item item = new_item(issue_id(doc), i % 2 ? doc.layers[1].id : doc.layers[0].id, Shape::Rectangle,
                         rect_path({x, y, x + 20, y + 20}));
    item.fill = fill_with_swatch("[Black]");
    if (i % 5 == 0) item.stroke = default_stroke();
    (void)insert_item(doc, SpreadList::Doc, 0, std::move(item)).value();
  }
  return doc;
}

void BM_ItemAtPoint10000Items(benchmark::State& state) {
  const Document doc = crowded_spread();
  const Point hit{1250 + 10, 1250 + 10};
  const Point miss{1250 + 22.5, 1250 + 22.5};
  for (auto _ : state) {
    benchmark::DoNotOptimize(item_at_point(doc, 0, hit, 1));
    benchmark::DoNotOptimize(item_at_point(doc, 0, miss, 1));
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ItemAtPoint10000Items)->Unit(benchmark::kMicrosecond);

// A 1000-page document with ten boxes on every page; the copy made for an
// edit and the edit of one item. Reports the bytes allocated per edit.
void BM_CloneForOneItemEdit(benchmark::State& state) {
  Document doc = document_of(1000);
  Id middle = 0;
  for (std::size_t s = 0; s < doc.spreads.size(); ++s)
    for (int k = 0; k < 10; ++k) {
      const double x = 50.0 * k;
      Item item = new_item(issue_id(doc), 1, Shape::Rectangle, rect_path({x, 100, x + 40, 140}));
      const Id id = insert_item(doc, SpreadList::Doc, s, std::move(item)).value();
      if (s == doc.spreads.size() / 2 && k == 5) middle = id;
    }
  std::size_t bytes = 0, allocations = 0;
  for (auto _ : state) {
    g_bytes = 0;
    g_allocations = 0;
    g_counting = true;
    Document edit = doc;
    item_by_id_mut(edit, middle)->xf.e += 1;
    g_counting = false;
    bytes = g_bytes;
    allocations = g_allocations;
    benchmark::DoNotOptimize(edit.spreads.data());
  }
  state.counters["bytes_allocated"] = static_cast<double>(bytes);
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["spreads"] = static_cast<double>(doc.spreads.size());
}
BENCHMARK(BM_CloneForOneItemEdit)->Unit(benchmark::kMicrosecond);

}  // namespace bench

BENCHMARK_MAIN();
