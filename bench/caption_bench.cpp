// One typed character through the command runner in a 50-page document with
// a text frame and a placed image on every page, with a live caption under
// each image (argument 1) and with static captions instead (argument 0):
// the cost of the live-caption refresh after every edit.

#include <benchmark/benchmark.h>

#include <string>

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

// 50 pages, each with a text frame and a captioned image; the story of the
// first page's frame is returned.
std::pair<Engine, Id> captioned_engine(bool live) {
  NewDocumentOptions o;
  o.pages = 50;
  o.facingPages = false;
  Document doc = document_new(o);
  Asset asset;
  asset.id = issue_id(doc);
  asset.name = "photo.png";
  asset.mime = "image/png";
  asset.pixels = std::pair<std::uint32_t, std::uint32_t>{3000, 2000};
  const Id asset_id = asset.id;
  doc.assets[asset_id] = share(std::move(asset));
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

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
