// The costs of what commands mend beside what they did before: the
// conveyor collecting N objects (one entry each, half of them text frames
// with stories of their own), and a book of N members laid out again. The
// instructions of a command alone:
//   taskset -c 0 valgrind --tool=callgrind --toggle-collect='*handle_conveyor_collect*'
//     ./mends_bench --benchmark_filter='BM_ConveyorCollect/4000'

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/text/story_ops.h"
#include "engine/engine.h"
#include "engine/output_files.h"
#include "engine/runner.h"
#include "format/project.h"
#include "geom/shapes.h"

namespace pm {
namespace {

namespace fs = std::filesystem;

void BM_ConveyorCollect(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  NewDocumentOptions o;
  o.pages = 1;
  Document doc = document_new(o);
  const Id layer = doc.layers.front().id;
  std::vector<Id> ids;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = double(i % 50) * 10, y = double(i / 50) * 10;
    if (i % 2 == 0) {
      const auto made = new_text_frame(doc, SpreadList::Doc, 0, Rect{x, y, x + 8, y + 8}, layer,
                                       "text " + std::to_string(i), para_format_default());
      if (!made) return state.SkipWithError("no frame");
      ids.push_back(made->first);
    } else {
      const Id id = issue_id(doc);
      if (!insert_item(doc, SpreadList::Doc, 0,
                       new_item(id, layer, Shape::Rectangle, rect_path({x, y, x + 8, y + 8}))))
        return state.SkipWithError("no rectangle");
      ids.push_back(id);
    }
  }
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine = engine_new();
    add_document(engine, doc_slot_new(doc));
    engine.active_slot()->selection.items = ids;
    state.ResumeTiming();
    auto r = run_command(engine, "conveyor.collect", json::Value(json::Object{}));
    if (!r || engine.conveyor.size() != n) state.SkipWithError("conveyor.collect failed");
    state.PauseTiming();
    engine = Engine();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ConveyorCollect)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3);

json::Value path_arg(const fs::path& path) {
  json::Object o;
  o.insert_or_assign("path", json::Value(path.string()));
  return json::Value(std::move(o));
}

// A book of N members of 4 pages each, every member open, numbered again.
void BM_BookPaginate(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const fs::path dir = fs::temp_directory_path() / ("pm-mends-bench-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  NewDocumentOptions o;
  o.pages = 4;
  const std::string bytes = write_project(document_new(o)).value();
  Engine engine = engine_new();
  if (!run_command(engine, "book.new", path_arg(dir / "b.pmbook"))) return state.SkipWithError("book.new");
  for (std::size_t i = 0; i < n; ++i) {
    const fs::path member = dir / ("m" + std::to_string(i) + ".pressmere");
    if (!write_file_replacing(member, bytes) || !run_command(engine, "book.add", path_arg(member)) ||
        !run_command(engine, "file.open", path_arg(member)))
      return state.SkipWithError("no member");
  }
  for (auto _ : state)
    if (!run_command(engine, "book.paginate", json::Value(json::Object{})))
      state.SkipWithError("book.paginate");
  engine = Engine();
  fs::remove_all(dir);
}
BENCHMARK(BM_BookPaginate)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
