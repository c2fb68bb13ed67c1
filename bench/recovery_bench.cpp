// The recovery save of the frame clock, as the interface thread pays for
// it, with four unsaved copies of the benchmark book open (bench_book.h:
// 500 spreads, 10,000 items, 2,100 stories each). Argument 1: every
// document changed since the last save (an edit in each); 0: none changed.
// The writing itself happens on the writer's thread, waited for outside the
// timed step; five saves, since a timed step is far shorter than the wait. Counted alone with
// --toggle-collect='*measured_recovery_step*' (the interface thread: the writer's thread is not in the
// toggled call).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bench_book.h"
#include "engine/engine.h"
#include "engine/recovery.h"

namespace pm {
namespace {

namespace fs = std::filesystem;

struct Session {
  fs::path folder;
  Engine engine = engine_new();
  RecoveryWriter writer;
  int edits = 0;

  Session() {
    folder = fs::temp_directory_path() / ("kestrova-recovery-bench-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    engine.recovery_dir = folder;
    for (int i = 0; i < 4; ++i) add_document(engine, doc_slot_new(bench::book_document()));
    edit_all();
  }
  ~Session() {
    writer.wait();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  // A new snapshot of every document, as after a key press in each.
  void edit_all() {
    ++edits;
    for (DocSlot& slot : engine.docs) {
      Document copy = *slot.document;
      copy.title = "Book " + std::to_string(edits);
      slot.document = share(std::move(copy));
      bump_revision(slot);
    }
  }
};

// What the frame clock runs on the interface thread.
[[gnu::noinline]] std::size_t measured_recovery_step(Session& s) {
  return s.writer.start(s.engine, s.folder);
}

void BM_RecoverySaveOnTheInterfaceThread(benchmark::State& state) {
  Session s;
  const bool changed = state.range(0) != 0;
  (void)s.writer.start(s.engine, s.folder);  // the first save writes everything; not counted
  s.writer.wait();
  std::size_t written = 0;
  for (auto _ : state) {
    if (changed) s.edit_all();
    const auto t0 = std::chrono::steady_clock::now();
    written = measured_recovery_step(s);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    s.writer.wait();
    if (auto outcome = s.writer.take_outcome(); outcome && !*outcome) state.SkipWithError("the save failed");
  }
  state.counters["documents_written"] = double(written);
}
BENCHMARK(BM_RecoverySaveOnTheInterfaceThread)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
