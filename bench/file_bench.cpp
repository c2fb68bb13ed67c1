// Saving and opening a 200-page document with 50 images through the File
// commands: the time of each, and the size of the file written.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "base/utf8.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "geom/shapes.h"

namespace {
using namespace pm;
namespace fs = std::filesystem;

Document two_hundred_pages() {
  NewDocumentOptions options = new_document_options_default();
  options.title = "Bench";
  options.pages = 200;
  Document doc = document_new(options);
  const Id layer = doc.layers.front().id;
  // A rectangle on every spread and 50 images of 64 kB of noise (stored, as
  // real JPEG data is).
  for (std::size_t s = 0; s < doc.spreads.size(); ++s) {
    Item item = new_item(issue_id(doc), layer, Shape::Rectangle, rect_path({36, 36, 200, 200}));
    (void)insert_item(doc, SpreadList::Doc, s, std::move(item));
  }
  std::mt19937 noise(7);
  for (int i = 0; i < 50; ++i) {
    Asset a;
    a.id = issue_id(doc);
    a.name = "image" + std::to_string(i) + ".jpg";
    a.mime = "image/jpeg";
    Bytes bytes(64 * 1024);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(noise());
    a.bytes = share(std::move(bytes));
    doc.assets.emplace(a.id, share(std::move(a)));
  }
  return doc;
}

json::Value path_arg(const fs::path& path) {
  json::Object o;
  o.insert_or_assign("path", json::Value(utf8_from_path(path)));
  return json::Value(std::move(o));
}

const fs::path& bench_file() {
  static const fs::path path = fs::temp_directory_path() / "pm-file-bench.pressmere";
  return path;
}

void BM_SaveDocument(benchmark::State& state) {
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(two_hundred_pages()));
  for (auto _ : state) {
    auto r = run_command(engine, "file.saveAs", path_arg(bench_file()));
    if (!r) state.SkipWithError("save failed");
  }
  state.counters["file_bytes"] = static_cast<double>(fs::file_size(bench_file()));
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond);

void BM_OpenDocument(benchmark::State& state) {
  {
    Engine engine = engine_new();
    add_document(engine, doc_slot_new(two_hundred_pages()));
    if (!run_command(engine, "file.saveAs", path_arg(bench_file()))) state.SkipWithError("save failed");
  }
  for (auto _ : state) {
    Engine engine = engine_new();
    auto r = run_command(engine, "file.open", path_arg(bench_file()));
    if (!r) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(engine.docs.size());
  }
  state.counters["file_bytes"] = static_cast<double>(fs::file_size(bench_file()));
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
