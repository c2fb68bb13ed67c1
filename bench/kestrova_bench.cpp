// The edition's costs: one typed character in a 500-page image book whose
// 2,000-row image table and bleed backgrounds the runner checks after every
// edit, beside the same character in a plain 500-page document; importing
// 2,000 images of 1 MB; reading a 50,000-frame older project.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/presets.h"
#include "doc/text/story_ops.h"
#include "engine/engine.h"
#include "engine/kestrova/bleed_background.h"
#include "engine/kestrova/image_table.h"
#include "engine/legacy_project/legacy_project.h"
#include "engine/runner.h"
#include "geom/shapes.h"
#include "images/pixmap.h"

namespace pm {
namespace {

namespace fs = std::filesystem;

json::Value kv_bench_object(std::initializer_list<std::pair<const char*, json::Value>> members) {
  json::Object o;
  for (const auto& [k, v] : members) o.insert_or_assign(k, v);
  return json::Value(std::move(o));
}

double peak_rss_mb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024;
}

// 500 A4 pages with a text frame on the first. The image book (kind 1)
// puts 2,000 labelled image frames on the first 318 pages, its table on the
// other 182, and a bleed background behind every page; kind 2 has the same
// 2,000 image frames on 500 pages without table or backgrounds.
std::pair<Engine, Id> kv_bench_engine(int kind) {
  const bool book = kind != 0, table = kind == 1;
  NewDocumentOptions o;
  o.width = 595.28;
  o.height = 841.89;
  o.pages = table ? 318 : 500;
  o.facingPages = false;
  o.margins = Margins{36, 36, 36, 36};
  Document doc = document_new(o);
  const auto made = new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 300, 200}, std::nullopt, "Some words.",
                                   para_format_default());
  if (!made) std::abort();
  if (book) {
    std::vector<TableImage> images;
    for (std::uint64_t i = 0; i < 2000; ++i) {
      Asset asset;
      asset.id = issue_id(doc);
      asset.name = "image-" + std::to_string(i) + ".jpg";
      asset.mime = "image/jpeg";
      asset.pixels = std::pair<std::uint32_t, std::uint32_t>{3000, 2000};
      const Id asset_id = asset.id;
      doc.assets[asset_id] = share(std::move(asset));
      const std::size_t page = i % 318;
      Item item = new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle,
                           rect_path({40, 300 + (i / 318) * 60.0, 200, 350 + (i / 318) * 60.0}));
      Graphic g;
      g.asset = asset_id;
      g.size = {3000, 2000};
      g.xf = Affine::scale(0.05, 0.05);
      item.content = g;
      item.label = std::string(kImportedImageLabel);
      if (!insert_item(doc, SpreadList::Doc, page, std::move(item))) std::abort();
      images.push_back({"image-" + std::to_string(i) + ".jpg", asset_id, page});
    }
    if (table && !build_image_table(doc, 318, images, 20, "white", "[Black]", "Inter")) std::abort();
  }
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(std::move(doc)));
  if (book &&
      !run_command(engine, "kestrova.applyBleed", kv_bench_object({{"background", json::Value("black")}})))
    std::abort();
  (void)run_command(engine, "text.select",
                    kv_bench_object({{"story", json::Value(made->second)}, {"anchor", 4}}));
  return {std::move(engine), made->second};
}

const char* kv_bench_label(std::int64_t kind) {
  return kind == 0   ? "500 plain pages"
         : kind == 1 ? "500-page image book, 2,000-row table, bleed backgrounds"
                     : "500 pages, the same 2,000 images, no table or backgrounds";
}

void BM_TypeOneCharacterInAnImageBook(benchmark::State& state) {
  auto [engine, story] = kv_bench_engine(static_cast<int>(state.range(0)));
  const json::Value one = kv_bench_object({{"text", json::Value("x")}});
  for (auto _ : state) {
    auto r = run_command(engine, "text.insert", one);
    if (!r) state.SkipWithError("text.insert failed");
    benchmark::DoNotOptimize(r);
  }
  state.SetLabel(kv_bench_label(state.range(0)));
}
BENCHMARK(BM_TypeOneCharacterInAnImageBook)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// A page added at the end: both refreshes compare the image pages and the
// backgrounds gain a rectangle.
void BM_AddPageToAnImageBook(benchmark::State& state) {
  auto [engine, story] = kv_bench_engine(static_cast<int>(state.range(0)));
  const json::Value one = kv_bench_object({{"count", json::Value(std::uint64_t{1})}});
  for (auto _ : state) {
    auto r = run_command(engine, "layout.pages.insert", one);
    if (!r) state.SkipWithError("layout.pages.insert failed");
    benchmark::DoNotOptimize(r);
  }
  state.SetLabel(kv_bench_label(state.range(0)));
}
BENCHMARK(BM_AddPageToAnImageBook)->Arg(1)->Arg(2)->Iterations(50)->Unit(benchmark::kMicrosecond);

// One 1 MB PNG of noise, linked under 2,000 names (no 2 GB on the disk).
fs::path kv_bench_images() {
  const fs::path dir = fs::temp_directory_path() / ("kv-bench-images-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  Pixmap noise;
  noise.width = 512;
  noise.height = 512;
  noise.pixels.resize(std::size_t{512} * 512 * 4);
  std::mt19937 random(7);
  for (std::size_t i = 0; i < noise.pixels.size(); ++i) noise.pixels[i] = static_cast<std::uint8_t>(random());
  for (std::size_t i = 3; i < noise.pixels.size(); i += 4) noise.pixels[i] = 255;
  const auto png = encode_png(noise);
  std::ofstream(dir / "0.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  for (int i = 1; i < 2000; ++i) fs::create_hard_link(dir / "0.png", dir / (std::to_string(i) + ".png"));
  return dir;
}

void BM_ImportTwoThousandImages(benchmark::State& state) {
  const fs::path dir = kv_bench_images();
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine = engine_new();
    NewDocumentOptions o;
    o.width = 595.28;
    o.height = 841.89;
    o.pages = 1;
    o.margins = Margins{36, 36, 36, 36};
    add_document(engine, doc_slot_new(document_new(o)));
    state.ResumeTiming();
    auto r = run_command(
        engine, "kestrova.importImages",
        kv_bench_object({{"folder", json::Value(dir.string())}, {"imageToc", json::Value(true)}}));
    if (!r) state.SkipWithError(fmt_command_error(r.error()).c_str());
    benchmark::DoNotOptimize(r);
  }
  state.counters["peak_rss_MB"] = peak_rss_mb();
  state.counters["file_MB"] = static_cast<double>(fs::file_size(dir / "0.png")) / 1e6;
  fs::remove_all(dir);
}
BENCHMARK(BM_ImportTwoThousandImages)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ReadFiftyThousandFrames(benchmark::State& state) {
  std::string project = R"({"format":"kvbe-1","pages":[)";
  for (int p = 0; p < 500; ++p) project += (p ? ",\"p" : "\"p") + std::to_string(p) + "\"";
  project += R"(],"stories":[{"id":"s","html":"<p>Text</p>"}],"frames":[)";
  for (int i = 0; i < 50000; ++i) {
    const std::string page = "p" + std::to_string(i % 500);
    project += i ? "," : "";
    project += i % 5 == 0 ? R"({"page":")" + page + R"(","kind":"text","story":"s","w":100,"h":20})"
                          : R"({"page":")" + page + R"(","fill":"#c31e73","x":10,"y":)" +
                                std::to_string(i % 700) + R"(,"w":50,"h":10})";
  }
  project += "]}";
  for (auto _ : state) {
    auto read = read_legacy_project(project, std::nullopt, true);
    if (!read) state.SkipWithError("read_legacy_project failed");
    benchmark::DoNotOptimize(read);
  }
  state.counters["peak_rss_MB"] = peak_rss_mb();
}
BENCHMARK(BM_ReadFiftyThousandFrames)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
