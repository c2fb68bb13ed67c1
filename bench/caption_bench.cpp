// One typed character through the command runner in a 50-page document with
// a text frame and a placed image on every page, with a live caption under
// each image (argument 1) and with static captions instead (argument 0):
// the cost of the live-caption refresh after every edit.
//
// Live captions of a long template: `n` images on 100 pages, each with a
// label of `label` bytes, captioned at once by a template that names {label}
// 100 times; then one edit elsewhere (the refresh that follows every
// command); then every caption composed, as the canvas and the export
// compose them. A label is one run of letters of its own (argument 2: 0),
// so that each caption is one word of up to 64 KB, or words (1). Wall, two
// cores:
//   taskset -c 2,3 build/bench-release/bench/caption_bench --benchmark_filter=LongTemplate
// Instructions, one core, the two commands only:
//   LP_NUM_THREADS=0 taskset -c 2 valgrind --tool=callgrind --toggle-collect='*measured_caption*'
//     build/bench-release/bench/caption_bench --benchmark_filter='LongTemplate/1000/1000/0'

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <string>

#include "compose/compose_cache.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/text/story_ops.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "geom/shapes.h"

namespace pm {
namespace {

json::Value caption_bench_object(std::initializer_list<std::pair<const char*, json::Value>> members) {
  json::Object o;
  for (const auto& [k, v] : members) o.insert_or_assign(k, v);
  return json::Value(std::move(o));
}

// `pages` single pages and one 3000 × 2000 picture asset, whose id is
// given back in `asset_id`.
Document pages_with_a_picture(std::size_t pages, Id& asset_id) {
  NewDocumentOptions o;
  o.pages = pages;
  o.facingPages = false;
  Document doc = document_new(o);
  Asset asset;
  asset.id = issue_id(doc);
  asset.name = "photo.png";
  asset.mime = "image/png";
  asset.pixels = std::pair<std::uint32_t, std::uint32_t>{3000, 2000};
  asset_id = asset.id;
  doc.assets[asset_id] = share(std::move(asset));
  return doc;
}

// 50 pages, each with a text frame and a captioned image; the story of the
// first page's frame is returned.
std::pair<Engine, Id> captioned_engine(bool live) {
  Id asset_id = 0;
  Document doc = pages_with_a_picture(50, asset_id);
  Id story = 0;
  std::vector<Id> images;
  for (std::size_t page = 0; page < 50; ++page) {
    const auto made = new_text_frame(doc, SpreadList::Doc, page, {36, 36, 500, 300}, std::nullopt,
                                     "Some words on this page.", para_format_default());
    if (!made) std::abort();
    if (page == 0) story = made->second;
    const Id image = issue_id(doc);
    Item item = new_item(image, doc.layers.front().id, Shape::Rectangle, rect_path({0, 0, 360, 240}));
    item.xf = Affine::translate(36, 340);
    Graphic g;
    g.asset = asset_id;
    g.size = {720, 480};
    g.xf = Affine::scale(0.5, 0.5);
    item.content = g;
    item.label = "Figure " + std::to_string(page + 1);
    if (!insert_item(doc, SpreadList::Doc, page, std::move(item))) std::abort();
    images.push_back(image);
  }
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(std::move(doc)));
  json::Array ids;
  for (Id id : images) ids.push_back(json::Value(id));
  auto r = run_command(engine, "object.caption",
                       caption_bench_object({{"ids", json::Value(std::move(ids))},
                                             {"text", json::Value("{label}: {name}, {ppi} ppi")},
                                             {"live", json::Value(live)}}));
  if (!r) std::abort();
  (void)run_command(engine, "text.select",
                    caption_bench_object({{"story", json::Value(story)}, {"anchor", 4}}));
  return {std::move(engine), story};
}

void BM_TypeOneCharacterWithCaptions(benchmark::State& state) {
  auto [engine, story] = captioned_engine(state.range(0) != 0);
  const json::Value one = caption_bench_object({{"text", json::Value("x")}});
  for (auto _ : state) {
    auto r = run_command(engine, "text.insert", one);
    if (!r) state.SkipWithError("text.insert failed");
    benchmark::DoNotOptimize(r);
  }
  state.SetLabel(state.range(0) ? "50 live captions" : "50 static captions");
}
BENCHMARK(BM_TypeOneCharacterWithCaptions)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What the heap holds, mapped blocks included.
std::size_t heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// `n` images on 100 pages, each labelled with `label` bytes: letters that
// start with three telling the image apart, or words.
Engine labelled_images_engine(std::size_t n, std::size_t label, bool words, std::vector<Id>& images) {
  Id asset_id = 0;
  Document doc = pages_with_a_picture(100, asset_id);
  for (std::size_t i = 0; i < n; ++i) {
    const Id image = issue_id(doc);
    Item item = new_item(image, doc.layers.front().id, Shape::Rectangle, rect_path({0, 0, 36, 24}));
    item.xf = Affine::translate(36 + 40.0 * static_cast<double>(i % 10),
                                36 + 70.0 * static_cast<double>(i / 10 % 10));
    Graphic g;
    g.asset = asset_id;
    g.size = {72, 48};
    g.xf = Affine::scale(0.5, 0.5);
    item.content = g;
    std::string text;
    if (words) {
      while (text.size() < label) text += "Figure " + std::to_string(i + 1) + " ";
    } else {
      text = {static_cast<char>('a' + i / 676 % 26), static_cast<char>('a' + i / 26 % 26),
              static_cast<char>('a' + i % 26)};
      text.resize(std::max<std::size_t>(label, 3), 'a' + static_cast<char>(i % 26));
    }
    text.resize(label);
    item.label = std::move(text);
    if (!insert_item(doc, SpreadList::Doc, i % 100, std::move(item))) std::abort();
    images.push_back(image);
  }
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(std::move(doc)));
  return engine;
}

// The caption command, then one move of the first image.
[[gnu::noinline]] bool measured_caption_commands(Engine& engine, const std::vector<Id>& images,
                                                 const std::string& template_text) {
  json::Array ids;
  for (Id id : images) ids.push_back(json::Value(id));
  auto made = run_command(engine, "object.caption",
                          caption_bench_object({{"ids", json::Value(std::move(ids))},
                                                {"text", json::Value(template_text)},
                                                {"live", json::Value(true)}}));
  if (!made) return false;
  auto moved = run_command(engine, "transform.move",
                           caption_bench_object({{"ids", json::Array{json::Value(images.front())}},
                                                 {"dx", json::Value(1.0)},
                                                 {"dy", json::Value(0.0)}}));
  return moved.has_value();
}

void BM_LiveCaptionsOfLongTemplate(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto label = static_cast<std::size_t>(state.range(1));
  std::string template_text;
  for (int i = 0; i < 100; ++i) template_text += "{label}";
  std::size_t grown = 0, composed_grown = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Id> images;
    Engine engine = labelled_images_engine(n, label, state.range(2) != 0, images);
    const std::size_t heap = heap_in_use();
    state.ResumeTiming();
    if (!measured_caption_commands(engine, images, template_text)) state.SkipWithError("caption failed");
    state.PauseTiming();
    const std::size_t now = heap_in_use();
    grown = std::max(grown, now - std::min(heap, now));
    std::size_t text = 0;
    const Document& doc = *engine.active_slot()->document;
    for (const auto& [id, story] : doc.stories) text += story->text.size();
    state.counters["caption_text_MB"] = static_cast<double>(text) / 1e6;
    // The captions composed, as the canvas and the export compose them.
    for (const auto& [id, story] : doc.stories)
      benchmark::DoNotOptimize(compose_story_cached(*engine.cache, doc, id));
    const std::size_t composed = heap_in_use();
    composed_grown = std::max(composed_grown, composed - std::min(heap, composed));
    state.ResumeTiming();
  }
  state.counters["heap_growth_MB"] = static_cast<double>(grown) / 1e6;
  state.counters["heap_growth_composed_MB"] = static_cast<double>(composed_grown) / 1e6;
}
BENCHMARK(BM_LiveCaptionsOfLongTemplate)
    ->Args({1'000, 10, 0})
    ->Args({1'000, 1'000, 0})
    ->Args({1'000, 10'000, 0})
    ->Args({1'000, 10'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
