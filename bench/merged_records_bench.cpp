// A merged document of one letter-size page per record, each page with its
// greeting in a text frame of its own story and a picture whose image is
// missing (an error for the preflight), as a data merge makes them:
//   InspectMergedRecords/N: "document.inspect" of the composed document
//     (what a scripted click waits for), at 2,500, 10,000 and 40,000 records;
//   StatusCountAfterEdit/N: a key typed into the first record, then the
//     status line's preflight count the next frame asks for once the
//     document stands still: the time the interface thread spends on it
//     (the count itself runs on its own thread); "answered_ms" is how long
//     that thread took to answer, at 10,000 and 100,000 records.
//   PointerClickMergedRecords/N: a scripted click ("ui.pointer"), which
//     inspects the document to answer, at 10,000 and 40,000 records;
//   PreflightRunAfterEdit/N: the whole "preflight.run" after a key, as the
//     interface thread counted before it had a thread for it (the Preflight
//     panel now lists that thread's findings);
//   KeyInMergedRecords/N: a key typed into the first record as the window
//     runs it: "text.insert" through run_ui_command, then what the canvas
//     asks of the new snapshot (changed_regions, the first page in view),
//     at 500, 8,000, 10,000 and 100,000 records: the key in one record
//     should cost about the same whatever the count.
//   TakeOutStoryWithEndnote/N: "edit.clear" of the middle record's frame in
//     a merge of "Dear <<Name>>" with an endnote after it (each record its
//     own endnote list), at 500, 2,000, 8,000 and 32,000 records, the undo
//     between runs uncounted; "list_followed" is 1 where the record's list
//     then lists nothing, as its rebuild does.
// Instructions, counting the measured call alone:
//   taskset -c 0 valgrind --tool=callgrind --toggle-collect='*measured_inspect*'
//     ./merged_records_bench --benchmark_filter='Inspect.*/10000'   (then /40000)
//   taskset -c 0 valgrind --tool=callgrind --toggle-collect='*measured_status_count*'
//     ./merged_records_bench --benchmark_filter='StatusCount.*/100000'
//   taskset -c 0 valgrind --tool=callgrind --toggle-collect='*measured_key*'
//     ./merged_records_bench --benchmark_filter='KeyIn.*/10000'
//   taskset -c 0 valgrind --tool=callgrind --toggle-collect='*measured_take_out*'
//     ./merged_records_bench --benchmark_filter='TakeOut.*/8000'   (and with
//     --toggle-collect='*update_endnote_lists*' for the lists' update alone)

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/base64.h"
#include "base/strings.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "geom/shapes.h"
#include "render/changed_regions.h"
#include "ui/app_state.h"
#include "ui/control/control.h"
#include "ui/shared/panel_helpers.h"

namespace pm {
namespace {

json::Value object_of(std::initializer_list<std::pair<const char*, json::Value>> members) {
  json::Object o;
  for (const auto& [k, v] : members) o.insert_or_assign(k, v);
  return o;
}

Document merged_records(std::int64_t records) {
  NewDocumentOptions o;
  o.title = "Cards";
  o.width = 612;
  o.height = 792;
  o.pages = static_cast<std::uint64_t>(records);
  o.facingPages = false;
  Document doc = document_new(o);
  const Id layer = doc.layers.front().id;
  for (std::size_t s = 0; s < doc.spreads.size(); ++s) {
    (void)new_text_frame(doc, SpreadList::Doc, s, {36, 36, 336, 136}, layer, cat("Dear Person ", s),
                         ParaFormat{});
    Item picture = new_item(issue_id(doc), layer, Shape::Rectangle, rect_path({236, 200, 536, 350}));
    picture.content = Graphic{};
    (void)insert_item(doc, SpreadList::Doc, s, std::move(picture));
  }
  return doc;
}

// One engine with the document open, kept between runs of the same size.
Engine& engine_with(std::int64_t records) {
  static std::int64_t made = -1;
  static Engine* engine = nullptr;
  if (made != records) {
    delete engine;
    engine = new Engine(engine_new());
    add_document(*engine, doc_slot_new(merged_records(records)));
    made = records;
  }
  return *engine;
}

[[gnu::noinline]] bool measured_inspect(Engine& engine) {
  return run_command(engine, "document.inspect", json::Object{}).has_value();
}

void BM_InspectMergedRecords(benchmark::State& state) {
  Engine& engine = engine_with(state.range(0));
  // Composes every story, uncounted.
  if (!run_command(engine, "document.inspect", json::Object{}))
    state.SkipWithError("document.inspect failed");
  for (auto _ : state) benchmark::DoNotOptimize(measured_inspect(engine));
}
BENCHMARK(BM_InspectMergedRecords)
    ->Arg(2500)
    ->Arg(10000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

[[gnu::noinline]] bool measured_pointer(UiApp& app, control::ControlContext& ctx, const json::Value& click) {
  const std::optional<json::Value> reply = control::execute_input_method(app, ctx, "ui.pointer", click);
  return reply && reply->find("error") == nullptr;
}

void BM_PointerClickMergedRecords(benchmark::State& state) {
  Engine& engine = engine_with(state.range(0));
  UiApp app{engine};
  control::ControlContext ctx;
  const json::Value click =
      *json::parse(R"({"events": [{"kind": "down", "x": 100, "y": 80}, {"kind": "up", "x": 100, "y": 80}]})");
  (void)run_command(engine, "document.inspect", json::Object{});  // composes every story, uncounted
  if (!measured_pointer(app, ctx, click)) state.SkipWithError("ui.pointer failed");
  for (auto _ : state) benchmark::DoNotOptimize(measured_pointer(app, ctx, click));
}
BENCHMARK(BM_PointerClickMergedRecords)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

[[gnu::noinline]] std::uint64_t measured_status_count(UiApp& app, double now) {
  return preflight_error_count(app, now);
}

// Asks for the count until the counting thread has answered once more.
double wait_for_count(UiApp& app, double now) {
  const auto t0 = std::chrono::steady_clock::now();
  const std::uint64_t made = preflight_counts_made();
  (void)preflight_error_count(app, now);
  while (preflight_counts_made() == made) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  (void)preflight_error_count(app, now);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_StatusCountAfterEdit(benchmark::State& state) {
  Engine& engine = engine_with(state.range(0));
  UiApp app{engine};
  const Id story = engine.active_slot()->document->stories.begin()->first;
  (void)run_command(engine, "text.select",
                    object_of({{"story", json::Value(story)}, {"anchor", 4}, {"focus", 4}}));
  double now = 0;
  wait_for_count(app, now);  // the first count composes every story
  double answered_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!run_command(engine, "text.insert", object_of({{"text", json::Value("x")}})))
      state.SkipWithError("text.insert failed");
    (void)preflight_error_count(app, now);  // the frame of the key
    now += 2 * kPreflightQuiet;
    state.ResumeTiming();
    benchmark::DoNotOptimize(measured_status_count(app, now));  // the frame once it stands still
    state.PauseTiming();
    answered_ms += wait_for_count(app, now);
    state.ResumeTiming();
  }
  state.counters["answered_ms"] = benchmark::Counter(answered_ms / double(state.iterations()));
}
[[gnu::noinline]] bool measured_preflight_run(Engine& engine) {
  return run_command(engine, "preflight.run", object_of({{"minPpi", 150}})).has_value();
}

void BM_PreflightRunAfterEdit(benchmark::State& state) {
  Engine& engine = engine_with(state.range(0));
  const Id story = engine.active_slot()->document->stories.begin()->first;
  (void)run_command(engine, "text.select",
                    object_of({{"story", json::Value(story)}, {"anchor", 4}, {"focus", 4}}));
  (void)run_command(engine, "preflight.run", json::Object{});  // composes every story, uncounted
  for (auto _ : state) {
    state.PauseTiming();
    if (!run_command(engine, "text.insert", object_of({{"text", json::Value("x")}})))
      state.SkipWithError("text.insert failed");
    state.ResumeTiming();
    benchmark::DoNotOptimize(measured_preflight_run(engine));
  }
}
BENCHMARK(BM_PreflightRunAfterEdit)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

[[gnu::noinline]] bool measured_key(UiApp& app) {
  const Shared<Document> before = app.engine.active_slot()->document;
  if (!run_ui_command(app, "text.insert", object_of({{"text", json::Value("x")}}))) return false;
  return changed_regions(before, app.engine.active_slot()->document, app.engine.cache.get(),
                         [](const ChangedRegion& r) { return r.list == 0 && r.index == 0; })
      .has_value();
}

void BM_KeyInMergedRecords(benchmark::State& state) {
  Engine& engine = engine_with(state.range(0));
  UiApp app{engine};
  const Id story = engine.active_slot()->document->stories.begin()->first;
  (void)run_ui_command(app, "text.select",
                       object_of({{"story", json::Value(story)}, {"anchor", 4}, {"focus", 4}}));
  // The first key builds what the later ones keep up to date (the item
  // index and census), uncounted.
  for (int i = 0; i < 2; ++i)
    if (!measured_key(app)) state.SkipWithError("the key failed, or repainted everything");
  for (auto _ : state) benchmark::DoNotOptimize(measured_key(app));
}
BENCHMARK(BM_KeyInMergedRecords)
    ->Arg(500)
    ->Arg(8000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// "Dear <<Name>>" with an endnote after it, merged for `records` names.
bool merge_with_endnote(Engine& engine, std::int64_t records) {
  const auto ok = [](const CommandResult& r) { return r.has_value(); };
  if (!ok(run_command(engine, "file.new", object_of({{"pages", 1}, {"facingPages", false}})))) return false;
  const CommandResult frame = run_command(
      engine, "frame.create",
      object_of(
          {{"rect", json::Array{json::Value(20.0), json::Value(20.0), json::Value(300.0), json::Value(80.0)}},
           {"content", "text"},
           {"text", "Dear <<Name>>"}}));
  if (!ok(frame)) return false;
  const Shared<Item> item = item_by_id(*engine.active_slot()->document, frame->find("id")->as_u64());
  const Id story = std::get<TextFrame>(item->content).story;
  std::string names = "Name\n";
  for (std::int64_t i = 0; i < records; ++i) names += cat("Person ", i, "\n");
  return ok(run_command(engine, "text.select",
                        object_of({{"story", json::Value(story)}, {"anchor", 13}, {"focus", 13}}))) &&
         ok(run_command(engine, "endnote.insert", object_of({{"text", "A note"}}))) &&
         ok(run_command(engine, "data.source.select",
                        object_of({{"bytes", json::Value(base64_encode(names))}, {"name", "d.csv"}}))) &&
         ok(run_command(engine, "data.merge", json::Object{}));
}

[[gnu::noinline]] bool measured_take_out(Engine& engine, const json::Value& args) {
  return run_command(engine, "edit.clear", args).has_value();
}

void BM_TakeOutStoryWithEndnote(benchmark::State& state) {
  Engine engine = engine_new();
  if (!merge_with_endnote(engine, state.range(0))) {
    state.SkipWithError("the merged document was not made");
    return;
  }
  // The middle record's story, and the list that shows its endnote.
  const Document& merged = *engine.active_slot()->document;
  const EndnoteList& list = merged.endnoteLists[merged.endnoteLists.size() / 2];
  if (list.stories.size() != 1) {
    state.SkipWithError("the record's list does not show one story");
    return;
  }
  const Id shown = list.stories.front(), list_story = list.story;
  const json::Value args =
      object_of({{"ids", json::Array{json::Value(merged.stories.at(shown)->frames.front())}}});
  bool followed = true;
  for (auto _ : state) {
    if (!measured_take_out(engine, args)) {
      state.SkipWithError("edit.clear failed");
      break;
    }
    state.PauseTiming();
    const Document& doc = *engine.active_slot()->document;
    followed = followed && doc.stories.at(list_story)->text == doc.endnoteOptions.heading;
    if (!run_command(engine, "edit.undo", json::Object{})) state.SkipWithError("edit.undo failed");
    state.ResumeTiming();
  }
  state.counters["list_followed"] = followed ? 1 : 0;
}
BENCHMARK(BM_TakeOutStoryWithEndnote)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->Arg(32000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

BENCHMARK(BM_StatusCountAfterEdit)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(5)
    ->UseRealTime();

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
