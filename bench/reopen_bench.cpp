// What is saved opens again, at sizes past a gigabyte of project text: a
// merge of 10,000 records with a QR code each, one of 100,000 records with
// three text fields, and 1,100 frames with 1 MB labels. Each is made, saved,
// written as crash recovery and exported as IDML in one fresh process; then
// the saved file, the recovery and the IDML are each opened in a fresh
// process of their own, which counts the pages it got back. Every stage
// gives its seconds and its own peak resident memory (VmHWM).
//
// By hand, one stage at a time (the folder is kept; KIND is qr, text3 or
// labels), under /usr/bin/time -v for the peak as the system counts it:
//   ./reopen_bench --stage make KIND COUNT DIR
//   ./reopen_bench --stage open KIND COUNT DIR     (then recover, idml)

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/strings.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/doc_pages.h"
#include "engine/command_error.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "geom/shapes.h"
#include "temp_names.h"

extern char** environ;

namespace pm {
namespace {

namespace fs = std::filesystem;

json::Value object_of(std::initializer_list<std::pair<const char*, json::Value>> members) {
  json::Object o;
  for (const auto& [k, v] : members) o.insert_or_assign(k, v);
  return json::Value(std::move(o));
}

long own_peak_kb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string failure_of(const CommandResult& r) { return r ? std::string() : fmt_command_error(r.error()); }

// A letter page with text frames for the text fields and, for `qr`, a
// frame bound to the code.
Document merge_template(bool qr) {
  NewDocumentOptions o;
  o.title = "Cards";
  o.width = 612;
  o.height = 792;
  Document doc = document_new(o);
  const Id layer = doc.layers.front().id;
  (void)new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 336, 86}, layer, "Dear <<Name>>", ParaFormat{});
  if (!qr) {
    (void)new_text_frame(doc, SpreadList::Doc, 0, {36, 100, 336, 150}, layer, "<<Street>>", ParaFormat{});
    (void)new_text_frame(doc, SpreadList::Doc, 0, {36, 160, 336, 210}, layer, "<<City>>", ParaFormat{});
  }
  return doc;
}

// Makes the document of `kind` in `dir`: doc.pressmere, the recovery folder
// rec/ and doc.idml. Prints the sizes and seconds of each step.
int make_stage(const std::string& kind, int count, const fs::path& dir) {
  Engine engine = engine_new();
  const auto start = std::chrono::steady_clock::now();
  if (kind == "labels") {
    Document doc = merge_template(true);
    const Id layer = doc.layers.front().id;
    const std::string label(1 << 20, 'L');
    for (int i = 0; i < count; ++i) {
      Item frame = new_item(issue_id(doc), layer, Shape::Rectangle,
                            rect_path({36.0 + i % 10, 300.0 + i % 20, 136.0, 400.0}));
      frame.label = cat(i, label);
      (void)insert_item(doc, SpreadList::Doc, 0, std::move(frame));
    }
    // Made here, in no file yet: unsaved, as an edit would leave it.
    DocSlot slot = doc_slot_new(std::move(doc));
    slot.saved = nullptr;
    add_document(engine, std::move(slot));
  } else {
    const bool qr = kind == "qr";
    std::string csv = qr ? "Name,#Code\n" : "Name,Street,City\n";
    for (int i = 0; i < count; ++i)
      csv += qr ? cat("Person ", i, ",https://example.org/ticket/", 100000 + i, "\n")
                : cat("Person ", i, ",", i, " Long Street,Town ", i % 977, "\n");
    std::ofstream(dir / "data.csv", std::ios::binary) << csv;
    Document doc = merge_template(qr);
    Id code = 0;
    if (qr) {
      Item frame =
          new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path({36, 200, 236, 400}));
      code = *insert_item(doc, SpreadList::Doc, 0, std::move(frame));
    }
    add_document(engine, doc_slot_new(std::move(doc)));
    CommandResult r =
        run_command(engine, "data.source.select", object_of({{"path", (dir / "data.csv").string()}}));
    if (r && qr)
      r = run_command(engine, "data.placeholder.add", object_of({{"field", "Code"}, {"item", code}}));
    if (r) r = run_command(engine, "data.merge", json::Value(json::Object{}));
    if (!r) {
      std::printf("merge failed: %s\n", failure_of(r).c_str());
      return 1;
    }
  }
  const DocSlot& slot = *engine.active_slot();
  std::printf("made %s %d: %zu pages in %.2f s, unsaved %d\n", kind.c_str(), count,
              document_page_count(*slot.document), seconds_since(start), slot.unsaved() ? 1 : 0);
  std::fflush(stdout);

  auto step = [&](const char* what, const char* command, json::Value args, const fs::path& out) {
    const auto t = std::chrono::steady_clock::now();
    CommandResult r = run_command(engine, command, std::move(args));
    std::error_code ec;
    std::uintmax_t bytes = 0;
    if (fs::is_directory(out, ec)) {
      for (const auto& e : fs::directory_iterator(out, ec)) bytes += e.file_size(ec);
    } else {
      bytes = fs::file_size(out, ec);
      if (ec) bytes = 0;  // not written
    }
    std::printf("%s: %s, %.1f MB in %.2f s\n", what, r ? "ok" : failure_of(r).c_str(),
                static_cast<double>(bytes) / 1e6, seconds_since(t));
    std::fflush(stdout);
  };
  fs::create_directories(dir / "rec");
  step("recovery", "file.recovery.save", object_of({{"dir", (dir / "rec").string()}}), dir / "rec");
  step("idml", "file.exportIdml", object_of({{"path", (dir / "doc.idml").string()}}), dir / "doc.idml");
  step("save", "file.save", object_of({{"path", (dir / "doc.pressmere").string()}}), dir / "doc.pressmere");
  std::printf("peak %.0f MB\n", static_cast<double>(own_peak_kb()) / 1024);
  return 0;
}

// Opens what make_stage wrote: "open" the saved file, "recover" the
// recovery folder, "idml" the package. Prints the pages it got back.
int open_stage(const std::string& stage, const fs::path& dir) {
  Engine engine = engine_new();
  const auto start = std::chrono::steady_clock::now();
  const CommandResult r = [&] {
    if (stage == "open")
      return run_command(engine, "file.open", object_of({{"path", (dir / "doc.pressmere").string()}}));
    if (stage == "recover")
      return run_command(engine, "file.recovery.open", object_of({{"dir", (dir / "rec").string()}}));
    return run_command(engine, "file.openIdml", object_of({{"path", (dir / "doc.idml").string()}}));
  }();
  const double seconds = seconds_since(start);
  const DocSlot* slot = engine.active_slot();
  std::printf("%s: %s, %zu pages in %.2f s; %s; peak %.0f MB\n", stage.c_str(),
              r ? "ok" : failure_of(r).c_str(), slot ? document_page_count(*slot->document) : 0, seconds,
              r ? json::to_compact(*r).substr(0, 200).c_str() : "",
              static_cast<double>(own_peak_kb()) / 1024);
  return r && slot ? 0 : 1;
}

// Runs this program again for one stage; its output goes to ours.
bool run_stage(const std::string& stage, const std::string& kind, int count, const fs::path& dir) {
  std::string exe = "/proc/self/exe", flag = "--stage", s = stage, k = kind, n = cat(count), d = dir.string();
  char* argv[] = {exe.data(), flag.data(), s.data(), k.data(), n.data(), d.data(), nullptr};
  std::fflush(stdout);
  pid_t pid = 0;
  if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void run_all(benchmark::State& state, const std::string& kind) {
  const int count = static_cast<int>(state.range(0));
  auto tmpl = bench::temp_template("pm_reopen_bench");
  const char* made = ::mkdtemp(tmpl.data());
  if (!made) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const fs::path dir = made;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    bool ok = run_stage("make", kind, count, dir);
    for (const char* stage : {"open", "recover", "idml"}) ok = run_stage(stage, kind, count, dir) && ok;
    if (!ok) state.SkipWithError("a stage failed (see its line)");
    state.SetIterationTime(seconds_since(start));
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

void BM_QrMerge(benchmark::State& state) { run_all(state, "qr"); }
BENCHMARK(BM_QrMerge)->Arg(10000)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
void BM_TextMerge(benchmark::State& state) { run_all(state, "text3"); }
BENCHMARK(BM_TextMerge)->Arg(100000)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
void BM_LongLabels(benchmark::State& state) { run_all(state, "labels"); }
BENCHMARK(BM_LongLabels)->Arg(1100)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace pm

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "--stage") == 0) {
    const std::string stage = argv[2];
    if (stage == "make") return pm::make_stage(argv[3], std::atoi(argv[4]), argv[5]);
    return pm::open_stage(stage, argv[5]);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
