// The Links panel's question and the files behind it: `links.list` of 2,000
// and 8,000 placed pictures, one a page; importing 2,000 pictures into an
// empty document and into one of 6,000 pages; updating a link whose picture
// is followed by 1 GiB (a sparse file: no gigabyte on the disk).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_memory.h"
#include "doc/doc_error.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "geom/shapes.h"
#include "images/pixmap.h"

namespace pm {
namespace {

namespace fs = std::filesystem;

json::Value lb_object(std::initializer_list<std::pair<const char*, json::Value>> members) {
  json::Object o;
  for (const auto& [k, v] : members) o.insert_or_assign(k, v);
  return json::Value(std::move(o));
}

Bytes lb_png(std::uint32_t side, std::uint8_t shade) {
  Pixmap p;
  p.width = side;
  p.height = side;
  p.pixels.resize(std::size_t{side} * side * 4);
  for (std::size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = i % 4 == 3 ? 255 : shade;
  return encode_png(p);
}

void lb_write(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A folder of `n` names for one small picture, written long enough ago that
// the status check may remember it.
fs::path lb_images(int n) {
  const fs::path dir =
      fs::temp_directory_path() / ("links-bench-" + std::to_string(::getpid()) + "-" + std::to_string(n));
  fs::remove_all(dir);
  fs::create_directories(dir);
  lb_write(dir / "0.png", lb_png(64, 200));
  fs::last_write_time(dir / "0.png", fs::file_time_type::clock::now() - std::chrono::hours(1));
  for (int i = 1; i < n; ++i) fs::create_hard_link(dir / "0.png", dir / (std::to_string(i) + ".png"));
  return dir;
}

Document lb_pages(std::size_t pages) {
  NewDocumentOptions o;
  o.width = 595.28;
  o.height = 841.89;
  o.pages = static_cast<std::uint32_t>(pages);
  o.facingPages = false;
  o.margins = Margins{36, 36, 36, 36};
  return document_new(o);
}

// `n` pages, each showing its own linked picture.
Document lb_linked_book(int n, const fs::path& dir) {
  Document doc = lb_pages(static_cast<std::size_t>(n));
  const Bytes png = lb_png(64, 200);
  const Shared<Bytes> held = share(Bytes(png));
  const Id layer = doc.layers.front().id;
  for (int i = 0; i < n; ++i) {
    Asset a;
    a.id = issue_id(doc);
    a.name = std::to_string(i) + ".png";
    a.mime = "image/png";
    a.pixels = std::pair<std::uint32_t, std::uint32_t>{64, 64};
    a.bytes = held;
    a.link = (dir / a.name).string();
    const Id asset = a.id;
    doc.assets[asset] = share(std::move(a));
    Item item = new_item(issue_id(doc), layer, Shape::Rectangle, rect_path({36, 36, 300, 300}));
    Graphic g;
    g.asset = asset;
    g.size = {64, 64};
    g.xf = Affine{4, 0, 0, 4, 36, 36};
    item.content = g;
    spread_make_mut(doc.spreads[static_cast<std::size_t>(i)]).items.push_back(share(std::move(item)));
  }
  return doc;
}

void BM_LinksList(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const fs::path dir = lb_images(n);
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(lb_linked_book(n, dir)));
  const json::Value none = json::Object{};
  for (auto _ : state) {
    auto r = run_command(engine, "links.list", none);
    if (!r || r->as_array().size() != static_cast<std::size_t>(n)) state.SkipWithError("links.list failed");
    benchmark::DoNotOptimize(r);
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_LinksList)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(3);

// 2,000 pictures after `pages` pages that each hold a frame (none empty, so
// none is taken over); with the second argument, with titles and an image
// table too.
void BM_ImportImagesInto(benchmark::State& state) {
  const std::size_t pages = static_cast<std::size_t>(state.range(0));
  const fs::path dir = lb_images(2000);
  for (auto _ : state) {
    state.PauseTiming();
    Document doc = lb_pages(pages == 0 ? 1 : pages);
    if (pages > 0) {
      const Id layer = doc.layers.front().id;
      for (std::size_t i = 0; i < pages; ++i) {
        Item box = new_item(issue_id(doc), layer, Shape::Rectangle, rect_path({100, 100, 200, 200}));
        spread_make_mut(doc.spreads[i]).items.push_back(share(std::move(box)));
      }
    }
    Engine engine = engine_new();
    add_document(engine, doc_slot_new(std::move(doc)));
    state.ResumeTiming();
    auto r = run_command(engine, "kestrova.importImages",
                         lb_object({{"folder", json::Value(dir.string())},
                                    {"imageToc", json::Value(state.range(1) != 0)},
                                    {"titles", json::Value(state.range(1) != 0)}}));
    if (!r) state.SkipWithError(fmt_command_error(r.error()).c_str());
    benchmark::DoNotOptimize(r);
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_ImportImagesInto)
    ->Args({0, 0})
    ->Args({6000, 0})
    ->Args({0, 1})
    ->Args({6000, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// The linked file now holds another picture followed by 1 GiB of zeros.
void BM_UpdateLinkFollowedByAGigabyte(benchmark::State& state) {
  const fs::path dir = lb_images(1);
  const fs::path file = dir / "0.png";
  Document doc = lb_linked_book(1, dir);
  const Bytes other = lb_png(64, 90);
  lb_write(file, other);
  fs::resize_file(file, other.size() + (std::uintmax_t{1} << 30));
  double grown = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine = engine_new();
    add_document(engine, doc_slot_new(Document(doc)));
    const double before = bench::status_mb("VmRSS");
    state.ResumeTiming();
    auto r = run_command(engine, "links.update", json::Object{});
    if (!r || r->find("updated")->as_u64() != 1) state.SkipWithError("links.update failed");
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    grown = bench::status_mb("VmHWM") - before;
    state.ResumeTiming();
  }
  state.counters["peak_growth_MB"] = grown;
  fs::remove_all(dir);
}
BENCHMARK(BM_UpdateLinkFollowedByAGigabyte)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
