// Saving and opening a 1000-page document with 2 MB of text and 50 images.
#include <benchmark/benchmark.h>

#include <random>

#include "doc/item.h"
#include "doc/spread.h"
#include "doc/story.h"
#include "format/project.h"

namespace {
using namespace pm;

const Document& big_document() {
  static const Document* doc = [] {
    auto* d = new Document;
    d->title = "Big";
    Id next = 1;
    // 500 spreads of two pages, each page with a text frame of the one story.
    const Id story_id = 100000;
    std::vector<Id> frames;
    for (int s = 0; s < 500; ++s) {
      Spread spread;
      spread.id = next++;
      for (int p = 0; p < 2; ++p) {
        Page page;
        page.id = next++;
        page.width = 420;
        page.height = 595;
        page.x = 420.0 * p;
        spread.pages.push_back(page);
        Item frame = new_item(next++, std::nullopt, Shape::Rectangle, PathData{});
        frame.content = TextFrame{story_id, {}};
        frames.push_back(frame.id);
        spread.items.push_back(share(frame));
      }
      d->spreads.push_back(share(spread));
    }
    Story story;
    story.id = story_id;
    std::string para = "The quick brown fox jumps over the lazy dog while the printer warms up again. ";
    while (story.text.size() < (2u << 20)) story.text += para + para + para + "\n";
    story.text += "end";
    std::size_t paras = 1;
    for (char c : story.text) paras += c == '\n';
    story.paras.assign(paras, ParaFormat{});
    story.chars.push_back(CharRun{story.text.size(), CharFormat{}});
    story.frames = frames;
    d->stories.emplace(story_id, share(story));
    // 50 images of 64 kB of noise (stored, like real JPEG data).
    std::mt19937 rng(7);
    for (int i = 0; i < 50; ++i) {
      Asset a;
      a.id = story_id + 1 + static_cast<Id>(i);
      a.name = "image" + std::to_string(i) + ".jpg";
      a.mime = "image/jpeg";
      Bytes bytes(64 * 1024);
      for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
      a.bytes = share(std::move(bytes));
      d->assets.emplace(a.id, share(a));
    }
    d->nextId = story_id + 50;
    return d;
  }();
  return *doc;
}

void BM_SaveProject(benchmark::State& state) {
  const Document& d = big_document();
  std::size_t size = 0;
  for (auto _ : state) {
    auto bytes = write_project(d);
    size = bytes->size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["file_MB"] = static_cast<double>(size) / (1 << 20);
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

void BM_OpenProject(benchmark::State& state) {
  const std::string bytes = *write_project(big_document());
  for (auto _ : state) {
    auto d = read_project(bytes);
    if (!d) state.SkipWithError(d.error().message().c_str());
    benchmark::DoNotOptimize(d);
  }
  state.counters["file_MB"] = static_cast<double>(bytes.size()) / (1 << 20);
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
