// What a key that moves every later page of a 500-page story adds to the
// memory: the same story and keys as compose_bench's KeyOnPage1OfFullPages
// (argument 0: a line's worth of text put in on page 1 and taken out in
// turn; 1: a line's worth put in at every key, as when writing on), through
// the composition cache, while the composition before the key is still held
// (as the window holds it until the new one is drawn).
//
// Counters: `added_MB`, the most heap in use (mallinfo2) a key added while
// both compositions live; `kept_MB`, the heap in use after the last key,
// with only the newest held, above its level before the first key;
// `peak_MB`, resident memory at its peak over the keys (VmHWM) above the
// resident memory before the first key.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

#include "bench_memory.h"
#include "bench_page.h"
#include "bench_text.h"
#include "compose/compose_cache.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/presets.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"

namespace pm {
namespace {

using bench::body_text;
using bench::kA4Height;
using bench::kA4Width;

double heap_mb() {
  const struct mallinfo2 m = mallinfo2();
  return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

using bench::status_mb;

void BM_PageMovingKeyMemory(benchmark::State& state) {
  auto [doc, story] = bench::threaded_a4_story(500, kA4Height - 72, body_text(500 * 6700));
  ComposeCache cache;
  Shared<ComposedStory> shown = compose_story_cached(cache, doc, story);
  const std::string line(110, 'e');
  std::string words;
  while (words.size() < 110) words += "eeeeeee ";
  std::size_t n = 0;
  const bool onward = state.range(0) != 0;
  const auto edit = [&] {
    Story& s = *story_by_id_mut(doc, story);
    if (onward)
      story_insert_text(s, 40, words);
    else if (n++ % 2 == 0)
      story_insert_text(s, 40, line);
    else
      story_delete_range(s, 40, 40 + line.size());
  };
  for (int i = 0; i < 2; ++i) {
    edit();
    shown = compose_story_cached(cache, doc, story);
  }
  malloc_trim(0);
  const double heap0 = heap_mb();
  std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak
  const double rss0 = status_mb("VmRSS");
  double added = 0;
  for (auto _ : state) {
    edit();
    const double before = heap_mb();
    Shared<ComposedStory> next = compose_story_cached(cache, doc, story);
    added = std::max(added, heap_mb() - before);
    benchmark::DoNotOptimize(next.get());
    shown = std::move(next);
  }
  state.counters["added_MB"] = added;
  state.counters["kept_MB"] = heap_mb() - heap0;
  state.counters["peak_MB"] = status_mb("VmHWM") - rss0;
  state.counters["pages"] = double(shown->frames.size());
}
BENCHMARK(BM_PageMovingKeyMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(16);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
