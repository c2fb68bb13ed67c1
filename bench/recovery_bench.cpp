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
#include <set>
#include <string>

#include "bench_book.h"
#include "engine/engine.h"
#include "engine/recovery.h"
#include "engine/recovery_entry.h"
#include "platform/private_dir.h"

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

// What a recovery entry's proof costs: the save that records its copy's
// digest, the start's list (each copy read and its digest checked), and
// the removal at a close or a save (the copy read and checked first, on the
// interface thread). Argument: unsaved copies of the benchmark book (1, 4).
// Counted alone with --toggle-collect='*measured_recovery_entries*'.
struct Entries {
  fs::path folder;
  Engine engine = engine_new();

  explicit Entries(std::int64_t documents) {
    folder = fs::temp_directory_path() / ("kestrova-recovery-entries-bench-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    engine.recovery_dir = folder;
    for (std::int64_t i = 0; i < documents; ++i) {
      add_document(engine, doc_slot_new(bench::book_document()));
      DocSlot& slot = engine.docs.back();
      Document copy = *slot.document;
      copy.title = "Book " + std::to_string(i);
      slot.document = share(std::move(copy));
      bump_revision(slot);
    }
  }
  ~Entries() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  std::uintmax_t bytes() const {
    std::uintmax_t total = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
      if (e.path().extension() == ".pressmere") total += e.file_size(ec);
    return total;
  }
};

enum class EntryStep { Saved, Listed, Removed };

[[gnu::noinline]] std::size_t measured_recovery_entries(Entries& e, EntryStep step) {
  switch (step) {
    case EntryStep::Saved:
      return save_recovery_entries(e.engine, e.folder).value_or(0);
    case EntryStep::Listed:
      return list_recovery_entries(e.folder).size();
    case EntryStep::Removed:
      for (const DocSlot& slot : e.engine.docs) clear_recovery_entry(e.folder, slot.uid);
      return e.engine.docs.size();
  }
  return 0;
}

void recovery_entries(benchmark::State& state, EntryStep step) {
  Entries e(state.range(0));
  if (!save_recovery_entries(e.engine, e.folder)) state.SkipWithError("the save failed");
  const std::uintmax_t bytes = e.bytes();
  for (auto _ : state) {
    if (step == EntryStep::Removed) {
      state.PauseTiming();
      (void)save_recovery_entries(e.engine, e.folder);
      state.ResumeTiming();
    }
    if (measured_recovery_entries(e, step) != e.engine.docs.size())
      state.SkipWithError("an entry was missed");
  }
  state.counters["copy_bytes"] = double(bytes);
}

void BM_RecoveryEntriesSaved(benchmark::State& state) { recovery_entries(state, EntryStep::Saved); }
void BM_RecoveryEntriesListed(benchmark::State& state) { recovery_entries(state, EntryStep::Listed); }
void BM_RecoveryEntriesRemoved(benchmark::State& state) { recovery_entries(state, EntryStep::Removed); }
BENCHMARK(BM_RecoveryEntriesSaved)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RecoveryEntriesListed)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RecoveryEntriesRemoved)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(5);

// What a start pays for the copy a killed session left (its mark beside
// it): the tidying, which checks the copy against its description, then the
// reopening, in the session's own folder as the start holds it. Argument:
// the copy's size in MB (a picture's bytes embedded). One iteration: a
// second would find the copy checked already. Counted alone with
// --toggle-collect='*measured_recovery_start*'.
[[gnu::noinline]] std::size_t measured_recovery_start(Engine& engine, const fs::path& folder) {
  (void)tidy_recovery_folder(folder);
  return reopen_recovery_documents(engine, folder).opened.size();
}

void BM_RecoveryStartWithALargeCopy(benchmark::State& state) {
  const fs::path state_dir =
      fs::temp_directory_path() / ("kestrova-recovery-start-bench-" + std::to_string(::getpid()));
  const fs::path folder = state_dir / "Recovery";
  fs::remove_all(state_dir);
  {
    // The last session: its copy and its mark, written into a folder it
    // does not hold, so that nothing of its checks is kept.
    Engine last = engine_new();
    Document doc;
    Asset picture;
    picture.id = issue_id(doc);
    picture.name = "noise.bin";
    picture.mime = "application/octet-stream";
    Bytes bytes(static_cast<std::size_t>(state.range(0)) << 20);
    std::uint32_t x = 7;
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
    picture.bytes = share(std::move(bytes));
    doc.assets[picture.id] = share(std::move(picture));
    add_document(last, doc_slot_new(Document(doc)));
    last.docs.front().document = share(std::move(doc));
    last.recovery_dir = folder;
    std::set<std::uint64_t> marked;
    (void)mark_unsaved_documents(last, folder, marked);
    if (!save_recovery_entries(last, folder)) state.SkipWithError("the save failed");
  }
  auto held = platform::open_private_folder(state_dir, {"Recovery"}, platform::Reach::UserOnly);
  if (!held) state.SkipWithError("the folder could not be held");
  hold_recovery_folder(std::move(*held));
  for (auto _ : state) {
    Engine engine = engine_new();
    engine.recovery_dir = folder;
    if (measured_recovery_start(engine, folder) != 1) state.SkipWithError("the copy was not reopened");
  }
  release_recovery_folders();
  std::error_code ec;
  fs::remove_all(state_dir, ec);
}
BENCHMARK(BM_RecoveryStartWithALargeCopy)->Arg(15)->Arg(58)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
