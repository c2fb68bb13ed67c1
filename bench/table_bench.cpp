// "style.cell.edit" through the runner on 200 stories of 50 tables each: the
// edit walks every table of every story and restyles the cells that use the
// style. A Word table of 1,000, 4,000 and 10,000 rows placed with autoflow
// (argument 1) and without (0). 1,000 keys typed into a cell of a 500 × 3
// table, each a command with its undo step: the resident memory they add.
//
// Instructions (callgrind counting the place command alone, then the keys):
//   taskset -c 3 valgrind --tool=callgrind --toggle-collect='*place_word_table*'
//     build/bench-release/bench/table_bench --benchmark_filter='PlaceWordTable/1000/1/'
//   taskset -c 3 valgrind --tool=callgrind --toggle-collect='*run_command*'
//     build/bench-release/bench/table_bench --benchmark_filter=ThousandKeys
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/strings.h"
#include "bench_docx.h"
#include "bench_memory.h"
#include "doc/doc_error.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/selection.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/edit/table_ops.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "engine/command_error.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/runner.h"

namespace {
using namespace pm;

// Every story holds `tables` 4 × 4 tables whose header row uses "Head".
Document stories_of_tables(std::size_t stories, std::size_t tables) {
  NewDocumentOptions options;
  options.pages = 1;
  Document doc = document_new(options);
  CellStyle head;
  head.name = "Head";
  head.fill = "Red";
  Styles styles = *doc.styles;
  styles.cell.push_back(head);
  doc.styles = share(std::move(styles));
  for (std::size_t s = 0; s < stories; ++s) {
    const Id id = issue_id(doc);
    Story story = story_new(id);
    for (std::size_t t = 0; t < tables; ++t) {
      Table table = new_table(issue_id(doc), 3, 4, 1, 0, 300);
      for (std::size_t c = 0; c < 4; ++c) apply_cell_style(head, table.cells.mut()[c]);
      story_insert_table(story, story.text.size(), std::move(table));
    }
    doc.stories.insert_or_assign(id, share(std::move(story)));
  }
  return doc;
}

void BM_CellStyleEditTwoHundredStoriesOfFiftyTables(benchmark::State& state) {
  Engine engine = engine_new();
  engine.commands = command_registry();
  add_document(engine, doc_slot_new(stories_of_tables(200, 50)));
  DocSlot& slot = *engine.active_slot();
  const json::Value red = *json::parse(R"({"name": "Head", "fill": "Red"})");
  const json::Value blue = *json::parse(R"({"name": "Head", "fill": "Blue"})");
  bool flip = false;
  for (auto _ : state) {
    auto r = run_command(engine, "style.cell.edit", flip ? red : blue);
    if (!r) state.SkipWithError("style.cell.edit failed");
    flip = !flip;
    slot.undo.clear();  // keep the history from growing with the iterations
  }
  state.counters["tables"] = 200 * 50;
}
BENCHMARK(BM_CellStyleEditTwoHundredStoriesOfFiftyTables)->Unit(benchmark::kMillisecond);

// A Word file holding one table of `rows` rows of three cells.
std::string word_table(std::size_t rows) {
  std::string body = "<w:tbl>";
  for (std::size_t r = 0; r < rows; ++r) {
    body += "<w:tr>";
    for (int c = 0; c < 3; ++c)
      body += cat("<w:tc><w:p><w:r><w:t>Row ", r, " cell ", c, "</w:t></w:r></w:p></w:tc>");
    body += "</w:tr>";
  }
  body += "</w:tbl><w:p/>";
  return bench::docx_of_body(body);
}

// The error, or nothing when the table was placed.
[[gnu::noinline]] std::string place_word_table(Engine& engine, const std::string& path, bool autoflow) {
  json::Object args;
  args.insert_or_assign("path", json::Value(path));
  args.insert_or_assign("page", json::Value(1u));
  args.insert_or_assign("autoflow", json::Value(autoflow));
  auto placed = run_command(engine, "file.place", json::Value(std::move(args)));
  return placed ? std::string() : fmt_command_error(placed.error());
}

void BM_PlaceWordTable(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  const bool autoflow = state.range(1) != 0;
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / cat("pm_table_bench_", ::getpid(), "_", rows, ".docx");
  std::ofstream(path, std::ios::binary) << word_table(rows);
  std::size_t pages = 0;
  for (auto _ : state) {
    state.PauseTiming();
    NewDocumentOptions options;
    options.width = 612;
    options.height = 792;
    options.pages = 1;
    options.facingPages = false;
    options.margins = {36, 36, 36, 54};
    Engine engine = engine_new();
    engine.commands = command_registry();
    add_document(engine, doc_slot_new(document_new(options)));
    state.ResumeTiming();
    if (const std::string error = place_word_table(engine, path.string(), autoflow); !error.empty()) {
      state.SkipWithError(error.c_str());
      break;
    }
    state.PauseTiming();
    pages = 0;
    for (const auto& spread : engine.active_slot()->document->spreads) pages += spread->pages.size();
    engine = Engine{};
    state.ResumeTiming();
  }
  std::filesystem::remove(path);
  state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_PlaceWordTable)
    ->Args({1000, 1})
    ->Args({4000, 1})
    ->Args({10000, 1})
    ->Args({1000, 0})
    ->Args({4000, 0})
    ->Args({10000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_ThousandKeysIntoATableCell(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    NewDocumentOptions options;
    options.pages = 1;
    Document doc = document_new(options);
    auto made = new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 558, 756}, std::nullopt, "", ParaFormat{});
    if (!made) std::abort();
    Story story = *doc.stories.at(made->second);
    Table table = new_table(issue_id(doc), 500, 3, 0, 0, 500);
    for (std::size_t i = 0; i < table.cells.size(); ++i)
      story_insert_text(table.cells.mut()[i].text, 0, cat("Cell ", i, " of the table"));
    const Id table_id = table.id;
    story_insert_table(story, 0, std::move(table));
    doc.stories.insert_or_assign(made->second, share(std::move(story)));
    Engine engine = engine_new();
    engine.commands = command_registry();
    add_document(engine, doc_slot_new(std::move(doc)));
    engine.active_slot()->selection.text =
        TextSelection{made->first, text_ref_cell(made->second, table_id, 250, 1), 0, 0};
    const json::Value key = *json::parse(R"({"text": "x"})");
    (void)run_command(engine, "text.insert", key);  // the first one sets up what typing keeps
    const double rss = bench::status_mb("VmRSS");
    state.ResumeTiming();
    for (int i = 0; i < 1000; ++i)
      if (!run_command(engine, "text.insert", key)) state.SkipWithError("text.insert failed");
    state.PauseTiming();
    state.counters["rss_growth_MB"] = bench::status_mb("VmRSS") - rss;
    state.counters["undo_steps"] = static_cast<double>(engine.active_slot()->undo.size());
    engine = Engine{};
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ThousandKeysIntoATableCell)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
