// "style.cell.edit" through the runner on 200 stories of 50 tables each: the
// edit walks every table of every story and restyles the cells that use the
// style.
#include <benchmark/benchmark.h>

#include "doc/doc_error.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/edit/table_ops.h"
#include "doc/text/story_ops.h"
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
      for (std::size_t c = 0; c < 4; ++c) apply_cell_style(head, table.cells[c]);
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

}  // namespace

BENCHMARK_MAIN();
