// Saving and opening documents far larger than usual: a story of 500,000
// plain paragraphs, the 999-page notebook template, and one spread of
// 10,000 and 100,000 rectangles. Run pinned to one core:
//   taskset -c 0 build/<dir>/bench/save_bench
// and under callgrind for instruction counts:
//   taskset -c 0 valgrind --tool=callgrind build/<dir>/bench/save_bench --benchmark_filter=<name>
// Counters: `save_peak_MB`, the resident memory a save adds at its peak
// over what the process held before it (the kernel's peak, reset first);
// `heap_per_item`, the heap an opened document holds per rectangle;
// `open_peak_per_item`, the resident memory the open touched at its peak,
// per rectangle.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "base/shared.h"
#include "bench_memory.h"
#include "doc/edit/doc_new.h"
#include "doc/item.h"
#include "doc/spread.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "engine/kestrova/templates.h"
#include "engine/linked_files.h"
#include "format/project.h"
#include "geom/shapes.h"
#include "idml/export/idml_export.h"
#include "idml/import/idml_import.h"

namespace pm {
namespace {

using bench::status_mb;

// What an open costs in memory: the heap the opened document holds, and
// the resident memory touched at the peak (the heap's free pages go back
// first, so that the pages the open touches count).
class OpenMeter {
 public:
  OpenMeter() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak
    rss_ = status_mb("VmRSS");
    heap_ = heap_in_use();
  }
  void count(benchmark::State& state, std::size_t items) const {
    state.counters["heap_per_item"] = (double(heap_in_use()) - double(heap_)) / double(items);
    state.counters["open_peak_per_item"] = (status_mb("VmHWM") - rss_) * 1024 * 1024 / double(items);
  }

 private:
  static std::size_t heap_in_use() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
  }
  double rss_ = 0;
  std::size_t heap_ = 0;
};

// Writes the project as the save does, and the memory that took.
void save_counting(benchmark::State& state, const Document& doc) {
  for (auto _ : state) {
    std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak
    const double before = status_mb("VmRSS");
    auto bytes = write_project(doc);
    if (!bytes) {
      state.SkipWithError(bytes.error().message().c_str());
      return;
    }
    state.counters["save_peak_MB"] = status_mb("VmHWM") - before;
    state.counters["file_MB"] = double(bytes->size()) / 1e6;
  }
}

void BM_SaveLongPlainStory(benchmark::State& state) {
  Document doc = document_new(NewDocumentOptions{});
  Story s = story_new(1);
  std::string text;
  for (int i = 0; i < 500000; ++i) text += "Line " + std::to_string(i) + "\n";
  story_insert_text(s, 0, text);
  doc.stories[1] = share(std::move(s));
  save_counting(state, doc);
}
BENCHMARK(BM_SaveLongPlainStory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SaveNotebook999Pages(benchmark::State& state) {
  TemplateOverrides o;
  o.pages = 999;
  auto doc = build_template_document("carnet", o);
  if (!doc) {
    state.SkipWithError(doc.error().message.c_str());
    return;
  }
  save_counting(state, *doc);
}
BENCHMARK(BM_SaveNotebook999Pages)->Unit(benchmark::kMillisecond)->Iterations(1);

Document rectangles_document(std::size_t count) {
  Document doc = document_new(NewDocumentOptions{});
  Spread& spread = make_mut(doc.spreads[0]);
  const Id layer = doc.layers.front().id;
  for (std::size_t i = 0; i < count; ++i) {
    Item item;
    item.id = ++doc.nextId;
    item.layer = layer;
    const double x = double(i % 100) * 5, y = double(i / 100 % 100) * 7;
    item.path = rect_path(Rect{x, y, x + 4, y + 6});
    spread.items.push_back(share(std::move(item)));
  }
  return doc;
}

std::string rectangles_project(std::size_t count) {
  auto bytes = write_project(rectangles_document(count));
  return bytes ? std::move(*bytes) : std::string();
}

// Opening a project of one spread of rectangles, and the heap that holds.
void BM_OpenRectangles(benchmark::State& state) {
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  const std::string file = rectangles_project(count);
  for (auto _ : state) {
    const OpenMeter meter;
    auto doc = read_project(file);
    if (!doc) {
      state.SkipWithError(doc.error().message().c_str());
      return;
    }
    meter.count(state, count);
  }
}
BENCHMARK(BM_OpenRectangles)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Saving that document and opening the saved file.
void BM_SaveAndReopenRectangles(benchmark::State& state) {
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  auto doc = read_project(rectangles_project(count));
  if (!doc) {
    state.SkipWithError(doc.error().message().c_str());
    return;
  }
  for (auto _ : state) {
    auto bytes = write_project(*doc);
    if (!bytes) {
      state.SkipWithError(bytes.error().message().c_str());
      return;
    }
    auto again = read_project(*bytes);
    if (!again) {
      state.SkipWithError(again.error().message().c_str());
      return;
    }
    benchmark::DoNotOptimize(again->spreads.size());
  }
}
BENCHMARK(BM_SaveAndReopenRectangles)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same spread as an IDML package: imported, then saved as a project and
// opened again.
void BM_ImportIdmlRectangles(benchmark::State& state) {
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  auto package = export_idml(share(rectangles_document(count)), false);
  if (!package) {
    state.SkipWithError(package.error().message.c_str());
    return;
  }
  for (auto _ : state) {
    const OpenMeter meter;
    auto doc = import_idml(*package, searching_idml_link_resolver(std::nullopt));
    if (!doc) {
      state.SkipWithError(doc.error().text().c_str());
      return;
    }
    meter.count(state, count);
    state.counters["package_MB"] = double(package->size()) / 1e6;
  }
}
BENCHMARK(BM_ImportIdmlRectangles)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
