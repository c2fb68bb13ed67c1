// Reading and writing 100,000 page items: a spread's item list read straight
// from the tree, and the same items as members of groups, read on the
// buffered path.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "doc/item.h"

namespace bench {
using namespace pm;

constexpr std::size_t kItems = 100'000;

Item sample_item(Id id) {
  SubPath s;
  double x = static_cast<double>(id % 500);
  for (Point p : {Point{x, 0}, Point{x + 100, 0}, Point{x + 100, 50}, Point{x, 50}})
    s.anchors.push_back(Anchor::corner(p));
  s.closed = true;
  Item it = new_item(id, 1, Shape::Rectangle, PathData{{s}});
  it.xf = Affine::translate(36.5, 72.25);
  switch (id % 4) {
    case 0:
      it.content = TextFrame{id + 1, {}};
      break;
    case 1:
      it.content = Graphic{id, {640, 480}, Affine::scale(0.5, 0.5), Fitting::FitProportionally, 4, {}};
      break;
    case 2:
      it.stroke = default_stroke();
      it.stroke.type = StrokeDashed{{4, 2}};
      it.effects.dropShadow.on = true;
      it.effects.outerGlow.on = true;
      break;
    default:
      it.name = "Frame " + std::to_string(id);
      break;
  }
  return it;
}

std::vector<Item> flat_items() {
  std::vector<Item> items;
  items.reserve(kItems);
  for (Id id = 1; id <= kItems; ++id) items.push_back(sample_item(id));
  return items;
}

// 1,000 groups of 100 members each.
std::vector<Item> grouped_items() {
  std::vector<Item> groups;
  Id id = 1;
  for (std::size_t g = 0; g < kItems / 100; ++g) {
    Item holder = new_item(kItems + 1 + g, 1, Shape::Group, PathData{});
    Group grp;
    for (int m = 0; m < 100; ++m) grp.items.push_back(share(sample_item(id++)));
    holder.content = std::move(grp);
    groups.push_back(std::move(holder));
  }
  return groups;
}

const std::string& flat_text() {
  static const std::string text = json::to_text(flat_items());
  return text;
}
const std::string& grouped_text() {
  static const std::string text = json::to_text(grouped_items());
  return text;
}

void read_items(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto items = json::read_text<std::vector<Item>>(text);
    if (!items) state.SkipWithError(items.error().message.c_str());
    benchmark::DoNotOptimize(items);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kItems));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

}  // namespace bench

static void BM_WriteItems(benchmark::State& state) {
  const std::vector<pm::Item> items = bench::flat_items();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = pm::json::to_text(items);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * bench::kItems));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteItems)->Unit(benchmark::kMillisecond);

static void BM_ParseAndReadItems(benchmark::State& state) { bench::read_items(state, bench::flat_text()); }
BENCHMARK(BM_ParseAndReadItems)->Unit(benchmark::kMillisecond);

// The records alone, from a tree parsed beforehand.
static void BM_ReadItemsFromTree(benchmark::State& state) {
  auto tree = pm::json::parse(bench::flat_text());
  if (!tree) state.SkipWithError(tree.error().message.c_str());
  for (auto _ : state) {
    state.PauseTiming();
    pm::json::Value copy = *tree;
    state.ResumeTiming();
    auto items = pm::json::read<std::vector<pm::Item>>(std::move(copy));
    if (!items) state.SkipWithError(items.error().message.c_str());
    benchmark::DoNotOptimize(items);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * bench::kItems));
}
BENCHMARK(BM_ReadItemsFromTree)->Unit(benchmark::kMillisecond);

static void BM_ParseAndReadGroupedItems(benchmark::State& state) {
  bench::read_items(state, bench::grouped_text());
}
BENCHMARK(BM_ParseAndReadGroupedItems)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
