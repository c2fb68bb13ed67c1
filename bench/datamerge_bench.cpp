// Data merge: reading a CSV of 100,000 records of 20 fields (in process for
// the time, and in a fresh process for the peak resident memory) beside
// LibreOffice Calc converting the same file to XLSX; typing into a 500-page
// template with that source attached and without it; and a merge of 1,000
// records with a text and an image placeholder that all name one logo, in a
// fresh process (seconds, peak resident memory, assets made), and the same
// with a QR code per record; and merges of 1,000, 10,000 and 100,000 records
// each with a text, a QR code and an image field; the PDF export of merges
// of 10,000, 40,000 and 100,000 records (and of 25,000 and 100,000 with
// three text fields); merges whose template's story holds an endnote, or a
// cross-reference to an anchor of its own, at two sizes each; edits of one
// record's endnote in merges of 10, 40, 160 and 640 records; and in a fresh
// process, merges of a template of each kind (plain, footnote, endnote,
// cross-reference, hyperlink, continued list), their PDF and the lists of
// their cross-references and hyperlinks, at two sizes 4x apart (the time
// should grow with the records, no faster).
//
// Instructions (callgrind counting the read or the typing alone):
//   taskset -c 0 valgrind --tool=callgrind --toggle-collect='*read_data_file*'
//     ./datamerge_bench --benchmark_filter='ReadCsv100000x20$'
//   taskset -c 0 valgrind --tool=callgrind
//     --toggle-collect='*datamerge_type_characters*' ./datamerge_bench
//     --benchmark_filter='TypeInto.*/0/' (then /1/)
//   taskset -c 0 valgrind --tool=callgrind --toggle-collect='*handle_data_merge*'
//     ./datamerge_bench --full-merge-child "$(mktemp -d)" 10000
//   taskset -c 3 valgrind --tool=callgrind --toggle-collect='*export_merged_pdf*'
//     ./datamerge_bench --benchmark_filter='ExportPdfOfMergedRecords/10000'
//   taskset -c 0 valgrind --tool=callgrind --toggle-collect='*measured_merge*'
//     ./datamerge_bench --benchmark_filter='MergeWithEndnote/250'   (then /1000, and
//     'MergeWithCrossReference/1000', /4000)
//   taskset -c 0 valgrind --tool=callgrind --toggle-collect='*measured_endnote_edits*'
//     ./datamerge_bench --benchmark_filter='EditEndnoteInMerge/640'   (then /10, /40, /160)
//   taskset -c 0 valgrind --tool=callgrind --toggle-collect='*measured_merge*'
//     ./datamerge_bench --kind-merge-child "$(mktemp -d)" KIND:RECORDS:0
//     (KIND 0-5 as kTemplateNames; then :1 with '*export_merged_pdf*', and
//     :2 with '*measured_lists*')

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/strings.h"
#include "bench_page.h"
#include "compose/compose_cache.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "engine/cmd/datamerge/data_read.h"
#include "engine/command_error.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "geom/shapes.h"
#include "images/pixmap.h"
#include "temp_names.h"

extern char** environ;

namespace pm {
namespace {

namespace fs = std::filesystem;

constexpr const char* kReadChild = "--read-child";
constexpr const char* kMergeChild = "--merge-child";
constexpr const char* kQrMergeChild = "--qr-merge-child";
constexpr const char* kFullMergeChild = "--full-merge-child";
constexpr const char* kKindMergeChild = "--kind-merge-child";

// The run's own folder for the data files, removed at exit.
struct MergeBenchFolder {
  fs::path dir;
  MergeBenchFolder() {
    auto tmpl = bench::temp_template("pm_datamerge_bench");
    if (const char* made = ::mkdtemp(tmpl.data())) dir = made;
  }
  ~MergeBenchFolder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

const fs::path& merge_bench_folder() {
  static const MergeBenchFolder folder;
  return folder.dir;
}

json::Value object_of(std::initializer_list<std::pair<const char*, json::Value>> members) {
  json::Object o;
  for (const auto& [k, v] : members) o.insert_or_assign(k, v);
  return json::Value(std::move(o));
}

// 100,000 records of 20 fields: names, numbers, quoted cells with commas and
// accents; about 19 MB.
const std::string& large_csv() {
  static const std::string text = [] {
    std::string out;
    for (int c = 0; c < 20; ++c) out += cat(c ? "," : "", "Field", c);
    out += "\n";
    for (int r = 0; r < 100000; ++r) {
      for (int c = 0; c < 20; ++c) {
        if (c) out += ",";
        switch (c % 4) {
          case 0:
            out += cat("Name ", r);
            break;
          case 1:
            out += cat(r * 7 + c);
            break;
          case 2:
            out += cat("\"Caf\xC3\xA9, ", c, "\"");
            break;
          default:
            out += cat(r % 1000, ".", c);
            break;
        }
      }
      out += "\n";
    }
    return out;
  }();
  return text;
}

const fs::path& large_csv_file() {
  static const fs::path path = [] {
    const fs::path p = merge_bench_folder() / "large.csv";
    std::ofstream(p, std::ios::binary) << large_csv();
    return p;
  }();
  return path;
}

void BM_ReadCsv100000x20(benchmark::State& state) {
  const std::string& csv = large_csv();
  for (auto _ : state) {
    auto r = read_data_file(csv, "large.csv", std::nullopt);
    if (!r || r->records.size() != 100000) state.SkipWithError("the CSV did not read");
    benchmark::DoNotOptimize(r);
  }
  state.counters["MB"] = static_cast<double>(csv.size()) / 1e6;
}
BENCHMARK(BM_ReadCsv100000x20)->Unit(benchmark::kMillisecond);

// Runs this program again with one flag; the child prints its seconds, its
// peak resident kilobytes and one count.
bool run_child(const char* flag, double& seconds, long& peak_kb, unsigned long long& count,
               std::string extra = {}) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipefd[0]);
  std::string exe = "/proc/self/exe", arg = flag, folder = merge_bench_folder().string();
  char* argv[] = {exe.data(), arg.data(), folder.data(), extra.empty() ? nullptr : extra.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipefd[1]);
  std::string line;
  char buf[256];
  for (ssize_t n; (n = ::read(pipefd[0], buf, sizeof buf)) > 0;)
    line.append(buf, static_cast<std::size_t>(n));
  ::close(pipefd[0]);
  int status = 0;
  return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
         std::sscanf(line.c_str(), "%lf %ld %llu", &seconds, &peak_kb, &count) == 3;
}

// The child's peak resident kilobytes: VmHWM of its own memory, since
// ru_maxrss keeps the parent's peak across the spawn.
long own_peak_kb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

int print_child_result(double seconds, unsigned long long count) {
  std::printf("%.6f %ld %llu\n", seconds, own_peak_kb(), count);
  std::fflush(stdout);
  std::_Exit(0);
}

// The child: the file read through data.source.select, as the panel does.
int read_child(const fs::path& folder) {
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(document_new(NewDocumentOptions{})));
  const auto start = std::chrono::steady_clock::now();
  auto r = run_command(engine, "data.source.select", object_of({{"path", (folder / "large.csv").string()}}));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!r) return 1;
  return print_child_result(seconds, r->find("records")->as_u64());
}

// Times the child run with `flag` and reports its own peak memory and, when
// `count_name` is given, the count it printed.
void time_fresh_child(benchmark::State& state, const char* flag, const char* failure, const char* count_name,
                      std::string extra = {}) {
  double seconds = 0;
  long peak = 0;
  unsigned long long count = 0;
  for (auto _ : state) {
    if (!run_child(flag, seconds, peak, count, extra)) {
      state.SkipWithError(failure);
      return;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024;
  if (count_name) state.counters[count_name] = static_cast<double>(count);
}

void BM_ReadCsv100000x20_FreshProcess(benchmark::State& state) {
  (void)large_csv_file();
  time_fresh_child(state, kReadChild, "the child could not read the file", "records");
}
BENCHMARK(BM_ReadCsv100000x20_FreshProcess)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// The peer: LibreOffice Calc converting the same file to XLSX, start-up
// included, in a fresh process of its own (its peak memory as the system
// counts its children).
void BM_ReadCsv100000x20_LibreOfficeToXlsx(benchmark::State& state) {
  if (std::system("command -v soffice >/dev/null 2>&1") != 0) {
    state.SkipWithError("soffice not found");
    return;
  }
  const fs::path dir = merge_bench_folder();
  const std::string cmd = cat("soffice -env:UserInstallation=file://", (dir / "profile").string(),
                              " --headless --infilter=CSV:44,34,76,1,,0,false,false,false --convert-to xlsx"
                              " --outdir ",
                              (dir / "xlsx").string(), " ", large_csv_file().string(), " >/dev/null 2>&1");
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("soffice failed");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);
  state.counters["peak_rss_MB_children"] = static_cast<double>(children.ru_maxrss) / 1024;
}
BENCHMARK(BM_ReadCsv100000x20_LibreOfficeToXlsx)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Types `count` characters one by one, each followed by the recomposition
// the canvas asks for; apart so that callgrind can count it alone
// (--toggle-collect='*datamerge_type_characters*').
[[gnu::noinline]] bool datamerge_type_characters(Engine& engine, Id story, const std::string& typed,
                                                 int count) {
  for (int i = 0; i < count; ++i) {
    const std::string one(1, typed[static_cast<std::size_t>(i) % typed.size()]);
    if (!run_command(engine, "text.insert", object_of({{"text", json::Value(one)}}))) return false;
    benchmark::DoNotOptimize(compose_story_cached(*engine.cache, *engine.active_slot()->document, story));
  }
  return true;
}

// 100 characters typed one by one near the start of the 500-page template,
// each a full command followed by the recomposition the canvas asks for;
// argument 1 with the 100,000-record source attached, 0 without.
void BM_TypeIntoTemplate500Pages(benchmark::State& state) {
  static const Document with_source = [] {
    Engine engine = engine_new();
    add_document(engine, doc_slot_new(bench::threaded_a4_pages(500)));
    (void)run_command(engine, "data.source.select", object_of({{"path", large_csv_file().string()}}));
    return *engine.active_slot()->document;
  }();
  static const Document without_source = bench::threaded_a4_pages(500);
  const Document& doc = state.range(0) ? with_source : without_source;
  if (state.range(0) && doc.dataMerge.sources.empty()) state.SkipWithError("the source did not attach");
  const Id story = doc.stories.begin()->first;
  const std::string typed = "typing one character at a time ";
  double total_ms = 0;
  std::size_t chars = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine = engine_new();
    add_document(engine, doc_slot_new(doc));
    (void)run_command(engine, "text.select",
                      object_of({{"story", json::Value(story)}, {"anchor", 100}, {"focus", 100}}));
    (void)compose_story_cached(*engine.cache, *engine.active_slot()->document, story);
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    if (!datamerge_type_characters(engine, story, typed, 100)) state.SkipWithError("text.insert failed");
    total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    chars += 100;
  }
  state.counters["ms_per_char"] = total_ms / static_cast<double>(chars);
}
BENCHMARK(BM_TypeIntoTemplate500Pages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// The child: a one-page template with "Dear <<Name>>" and a frame bound to
// @Logo, merged for 1,000 records that all name logo.png; or, with `qr`, the
// frame bound to #Code and a code of its own for each record.
void write_logo(const fs::path& folder) {
  Pixmap logo;
  logo.width = 400;
  logo.height = 200;
  logo.pixels = std::vector<std::uint8_t>(std::size_t{400} * 200 * 4, 200);
  const auto png = encode_png(logo);
  std::ofstream(folder / "logo.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

// A letter-size page with "Dear <<Name>>" in a text frame, the merged
// documents' start.
Document cards_document() {
  NewDocumentOptions o;
  o.title = "Cards";
  o.width = 612;
  o.height = 792;
  Document doc = document_new(o);
  (void)new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 336, 136}, doc.layers.front().id, "Dear <<Name>>",
                       ParaFormat{});
  return doc;
}

int merge_child(const fs::path& folder, bool qr) {
  write_logo(folder);
  std::string csv = qr ? "Name,#Code\n" : "Name,@Logo\n";
  for (int i = 0; i < 1000; ++i)
    csv += qr ? cat("Person ", i, ",code-", i, "\n") : cat("Person ", i, ",logo.png\n");
  std::ofstream(folder / "people.csv", std::ios::binary) << csv;

  Document doc = cards_document();
  const Id layer = doc.layers.front().id;
  Item frame = new_item(issue_id(doc), layer, Shape::Rectangle, rect_path({36, 200, 336, 350}));
  const Id frame_id = *insert_item(doc, SpreadList::Doc, 0, std::move(frame));
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(std::move(doc)));
  if (!run_command(engine, "data.source.select", object_of({{"path", (folder / "people.csv").string()}})) ||
      !run_command(engine, "data.placeholder.add",
                   object_of({{"field", qr ? "Code" : "Logo"}, {"item", frame_id}})))
    return 1;
  const auto start = std::chrono::steady_clock::now();
  auto r = run_command(engine, "data.merge", json::Value(json::Object{}));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!r || r->find("pages")->as_u64() != 1000) return 1;
  return print_child_result(seconds, engine.active_slot()->document->assets.size());
}

void BM_Merge1000RecordsWithOneLogo_FreshProcess(benchmark::State& state) {
  time_fresh_child(state, kMergeChild, "the child could not merge", "assets");
}
BENCHMARK(BM_Merge1000RecordsWithOneLogo_FreshProcess)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

void BM_Merge1000RecordsWithQrCodes_FreshProcess(benchmark::State& state) {
  time_fresh_child(state, kQrMergeChild, "the child could not merge", nullptr);
}
BENCHMARK(BM_Merge1000RecordsWithQrCodes_FreshProcess)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// The child: "Dear <<Name>>", a frame bound to #Code and one bound to @Logo,
// merged for `records` records, each with a code of its own.
int full_merge_child(const fs::path& folder, const char* count) {
  const int records = std::atoi(count);
  write_logo(folder);
  std::string csv = "Name,#Code,@Logo\n";
  for (int i = 0; i < records; ++i) csv += cat("Person ", i, ",code-", i, ",logo.png\n");
  std::ofstream(folder / "people.csv", std::ios::binary) << csv;

  Document doc = cards_document();
  const Id layer = doc.layers.front().id;
  Item code = new_item(issue_id(doc), layer, Shape::Rectangle, rect_path({36, 200, 186, 350}));
  const Id code_id = *insert_item(doc, SpreadList::Doc, 0, std::move(code));
  Item logo = new_item(issue_id(doc), layer, Shape::Rectangle, rect_path({236, 200, 536, 350}));
  const Id logo_id = *insert_item(doc, SpreadList::Doc, 0, std::move(logo));
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(std::move(doc)));
  if (!run_command(engine, "data.source.select", object_of({{"path", (folder / "people.csv").string()}})) ||
      !run_command(engine, "data.placeholder.add", object_of({{"field", "Code"}, {"item", code_id}})) ||
      !run_command(engine, "data.placeholder.add", object_of({{"field", "Logo"}, {"item", logo_id}})))
    return 1;
  const auto start = std::chrono::steady_clock::now();
  auto r = run_command(engine, "data.merge", json::Value(json::Object{}));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!r || r->find("pages")->as_u64() != static_cast<std::uint64_t>(records)) return 1;
  return print_child_result(seconds, static_cast<unsigned long long>(records));
}

void BM_MergeTextQrImage_FreshProcess(benchmark::State& state) {
  time_fresh_child(state, kFullMergeChild, "the child could not merge", "records", cat(state.range(0)));
}
BENCHMARK(BM_MergeTextQrImage_FreshProcess)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The PDF of a merge of `records` records, one a page, each page's frame a
// story of its own: "file.exportPdf" alone is timed (and counted, through
// `export_merged_pdf`); the merge before it is not.
[[gnu::noinline]] bool export_merged_pdf(Engine& engine, const std::string& path) {
  return run_command(engine, "file.exportPdf", object_of({{"path", json::Value(path)}})).has_value();
}

// With `three`, the card has two more frames, "<<Street>>" and "<<City>>":
// three stories a record.
void export_pdf_of_merged_records(benchmark::State& state, bool three) {
  const auto records = static_cast<int>(state.range(0));
  const fs::path folder = merge_bench_folder();
  std::string csv = three ? "Name,Street,City\n" : "Name\n";
  for (int i = 0; i < records; ++i)
    csv += three ? cat("Person ", i, ",", i, " Long Street,Town ", i % 977, "\n") : cat("Person ", i, "\n");
  std::ofstream(folder / "names.csv", std::ios::binary) << csv;
  const std::string pdf = (folder / "merged.pdf").string();
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine = engine_new();
    Document cards = cards_document();
    if (three) {
      const Id layer = cards.layers.front().id;
      (void)new_text_frame(cards, SpreadList::Doc, 0, {36, 150, 336, 200}, layer, "<<Street>>", ParaFormat{});
      (void)new_text_frame(cards, SpreadList::Doc, 0, {36, 210, 336, 260}, layer, "<<City>>", ParaFormat{});
    }
    add_document(engine, doc_slot_new(std::move(cards)));
    auto merged =
        run_command(engine, "data.source.select", object_of({{"path", (folder / "names.csv").string()}}));
    if (merged) merged = run_command(engine, "data.merge", json::Value(json::Object{}));
    if (!merged || merged->find("pages")->as_u64() != static_cast<std::uint64_t>(records)) {
      state.SkipWithError("the merge failed");
      break;
    }
    state.counters["stories"] = static_cast<double>(engine.active_slot()->document->stories.size());
    // What the merge left in the composition cache for the export to find.
    state.counters["cached_before"] = static_cast<double>(engine.cache->entry_count());
    state.counters["cache_MB"] = static_cast<double>(engine.cache->entry_bytes()) / 1e6;
    state.ResumeTiming();
    if (!export_merged_pdf(engine, pdf)) state.SkipWithError("the export failed");
    state.PauseTiming();
    state.counters["cached_after"] = static_cast<double>(engine.cache->entry_count());
    engine = Engine{};  // the merged document goes outside the timing
    state.ResumeTiming();
  }
  state.counters["pages"] = records;
}

void BM_ExportPdfOfMergedRecords(benchmark::State& state) { export_pdf_of_merged_records(state, false); }
BENCHMARK(BM_ExportPdfOfMergedRecords)
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_ExportPdfOfMergedRecordsThreeFields(benchmark::State& state) {
  export_pdf_of_merged_records(state, true);
}
BENCHMARK(BM_ExportPdfOfMergedRecordsThreeFields)
    ->Arg(25000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// "Dear <<Name>>" with an endnote after it, or with an anchor at its start
// and a cross-reference to it at its end, merged for `records` names: the
// merge alone is timed and counted (`measured_merge`).
[[gnu::noinline]] CommandResult measured_merge(Engine& engine) {
  return run_command(engine, "data.merge", json::Value(json::Object{}));
}

// The kinds of template the merges below are measured with: "Dear <<Name>>"
// alone; with a footnote or an endnote after it; with an anchor at its
// start and a cross-reference to it at its end; with a hyperlink on "Dear";
// in a document that defines a list continued across stories, the
// paragraph numbered in it.
enum TemplateKind {
  kPlain,
  kFootnote,
  kEndnote,
  kCrossReference,
  kHyperlink,
  kContinuedList,
  kTemplateKinds
};
constexpr const char* kTemplateNames[kTemplateKinds] = {"plain", "footnote",  "endnote",
                                                        "xref",  "hyperlink", "continued_list"};

// Opens the cards document made into the template of `kind`.
bool make_template(Engine& engine, int kind) {
  Document doc = cards_document();
  if (kind == kContinuedList) {
    doc.settings.lists.push_back(NumberedList{"Steps", true});
    Story& story = story_make_mut(doc, doc.stories.begin()->second);
    ParaFormat para = story.paras[0];
    para.para.listType = ListType::Numbers;
    para.para.listName = "Steps";
    story.paras.set(0, std::move(para));
  }
  add_document(engine, doc_slot_new(std::move(doc)));
  const Id story = engine.active_slot()->document->stories.begin()->first;
  const auto select = [&](std::uint64_t anchor, std::uint64_t focus) {
    return run_command(engine, "text.select",
                       object_of({{"story", json::Value(story)}, {"anchor", anchor}, {"focus", focus}}))
        .has_value();
  };
  const auto at = [&](std::uint64_t offset) { return select(offset, offset); };
  switch (kind) {
    case kFootnote:
      return at(13) && run_command(engine, "footnote.insert", object_of({{"text", "A note"}}));
    case kEndnote:
      return at(13) && run_command(engine, "endnote.insert", object_of({{"text", "A note"}}));
    case kCrossReference: {
      if (!at(0)) return false;
      auto anchor = run_command(engine, "anchor.create", object_of({{"name", "greeting"}}));
      const auto end = story_by_id(*engine.active_slot()->document, story)->text.size();
      return anchor && at(end) &&
             run_command(engine, "xref.insert", object_of({{"anchor", *anchor->find("id")}}));
    }
    case kHyperlink:
      return select(0, 4) &&
             run_command(engine, "hyperlink.create", object_of({{"url", "https://example.org"}}));
    default:
      return true;
  }
}

void merge_with_mark(benchmark::State& state, bool endnote) {
  const auto records = static_cast<std::uint64_t>(state.range(0));
  const fs::path csv = merge_bench_folder() / cat("marks", records, ".csv");
  std::string names = "Name\n";
  for (std::uint64_t i = 0; i < records; ++i) names += cat("Person ", i, "\n");
  std::ofstream(csv, std::ios::binary) << names;
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine = engine_new();
    bool made = make_template(engine, endnote ? kEndnote : kCrossReference);
    made = made && run_command(engine, "data.source.select", object_of({{"path", csv.string()}}));
    if (!made) {
      state.SkipWithError("the template was not made");
      break;
    }
    state.ResumeTiming();
    const CommandResult merged = measured_merge(engine);
    state.PauseTiming();
    engine = Engine{};  // the merged document goes outside the timing
    state.ResumeTiming();
    if (!merged || merged->find("records")->as_u64() != records) {
      state.SkipWithError(merged ? "the merge left records out" : fmt_command_error(merged.error()).c_str());
      break;
    }
    state.counters["pages"] = static_cast<double>(merged->find("pages")->as_u64());
  }
  state.counters["records"] = static_cast<double>(records);
}

void BM_MergeWithEndnote(benchmark::State& state) { merge_with_mark(state, true); }
BENCHMARK(BM_MergeWithEndnote)->Arg(250)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Twenty characters typed one by one into the first record of a merge of
// `records` names whose template holds an endnote: the typing alone is
// timed and counted (`measured_merged_typing`); each key is an edit whose
// refresh would make an endnote list again.
[[gnu::noinline]] bool measured_merged_typing(Engine& engine) {
  for (int i = 0; i < 20; ++i)
    if (!run_command(engine, "text.insert", object_of({{"text", "x"}}))) return false;
  return true;
}
void BM_TypeInMergeWithEndnote(benchmark::State& state) {
  const auto records = static_cast<std::uint64_t>(state.range(0));
  const fs::path csv = merge_bench_folder() / cat("typing", records, ".csv");
  std::string names = "Name\n";
  for (std::uint64_t i = 0; i < records; ++i) names += cat("Person ", i, "\n");
  std::ofstream(csv, std::ios::binary) << names;
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine = engine_new();
    bool made = make_template(engine, kEndnote);
    const Id story = made ? engine.active_slot()->document->stories.begin()->first : 0;
    made = made && run_command(engine, "data.source.select", object_of({{"path", csv.string()}})) &&
           measured_merge(engine) &&
           run_command(engine, "text.select",
                       object_of({{"story", json::Value(story)}, {"anchor", 2}, {"focus", 2}}));
    if (!made) {
      state.SkipWithError("the merged document was not made");
      break;
    }
    state.ResumeTiming();
    const bool typed = measured_merged_typing(engine);
    state.PauseTiming();
    engine = Engine{};
    state.ResumeTiming();
    if (!typed) {
      state.SkipWithError("text.insert failed");
      break;
    }
  }
  state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_TypeInMergeWithEndnote)->Arg(250)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Twenty edits of the endnote of the middle record of a merge of `records`
// names whose template holds an endnote: the edits alone are timed and
// counted (`measured_endnote_edits`); each changes one record's endnotes,
// whose list alone is made again.
[[gnu::noinline]] bool measured_endnote_edits(Engine& engine, Id story, Id note) {
  for (int i = 0; i < 20; ++i)
    if (!run_command(engine, "endnote.edit",
                     object_of({{"story", json::Value(story)},
                                {"id", json::Value(note)},
                                {"text", json::Value(cat("Edited ", i))}})))
      return false;
  return true;
}
void BM_EditEndnoteInMerge(benchmark::State& state) {
  const auto records = static_cast<std::uint64_t>(state.range(0));
  const fs::path csv = merge_bench_folder() / cat("endnote_edits", records, ".csv");
  std::string names = "Name\n";
  for (std::uint64_t i = 0; i < records; ++i) names += cat("Person ", i, "\n");
  std::ofstream(csv, std::ios::binary) << names;
  double total_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine = engine_new();
    const bool made = make_template(engine, kEndnote) &&
                      run_command(engine, "data.source.select", object_of({{"path", csv.string()}})) &&
                      measured_merge(engine);
    std::vector<Id> with_notes;  // the records' stories
    if (made)
      for (const auto& [id, story] : engine.active_slot()->document->stories)
        if (!story->endnotes.empty()) with_notes.push_back(id);
    if (with_notes.size() != records) {
      state.SkipWithError("the merged document was not made");
      break;
    }
    const Id story = with_notes[with_notes.size() / 2];
    const Id note = engine.active_slot()->document->stories.at(story)->endnotes.front()->id;
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    const bool edited = measured_endnote_edits(engine, story, note);
    total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    engine = Engine{};
    state.ResumeTiming();
    if (!edited) {
      state.SkipWithError("endnote.edit failed");
      break;
    }
  }
  state.counters["records"] = static_cast<double>(records);
  state.counters["ms_per_edit"] = total_ms / 20.0 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EditEndnoteInMerge)
    ->Arg(10)
    ->Arg(40)
    ->Arg(160)
    ->Arg(640)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_MergeWithCrossReference(benchmark::State& state) { merge_with_mark(state, false); }
BENCHMARK(BM_MergeWithCrossReference)->Arg(1000)->Arg(4000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The merged document's cross-references and hyperlinks listed, as a
// program that has just opened it lists them (nothing composed yet).
[[gnu::noinline]] bool measured_lists(Engine& engine) {
  return run_command(engine, "xref.list", json::Value(json::Object{})).has_value() &&
         run_command(engine, "hyperlink.list", json::Value(json::Object{})).has_value();
}

// The child: the template of a kind merged for `records` names, in a fresh
// program; then, with `then` 1, the merged document exported to PDF, or
// with 2, its cross-references and hyperlinks listed in an engine of its
// own. Only the last step is timed (`measured_merge`, `export_merged_pdf`
// or `measured_lists`).
int kind_merge_child(const fs::path& folder, const char* spec) {
  int kind = 0, pdf = 0;
  unsigned long long records = 0;
  if (std::sscanf(spec, "%d:%llu:%d", &kind, &records, &pdf) != 3 || kind < 0 || kind >= kTemplateKinds)
    return 2;
  const fs::path csv = folder / cat("kind", records, ".csv");
  std::string names = "Name\n";
  for (unsigned long long i = 0; i < records; ++i) names += cat("Person ", i, "\n");
  std::ofstream(csv, std::ios::binary) << names;
  Engine engine = engine_new();
  if (!make_template(engine, kind) ||
      !run_command(engine, "data.source.select", object_of({{"path", csv.string()}})))
    return 1;
  auto start = std::chrono::steady_clock::now();
  const CommandResult merged = measured_merge(engine);
  if (!merged || merged->find("records")->as_u64() != records) return 1;
  Engine fresh = engine_new();
  if (pdf == 1) {
    const std::string path = (folder / cat("kind", kind, "_", records, ".pdf")).string();
    start = std::chrono::steady_clock::now();
    if (!export_merged_pdf(engine, path)) return 1;
  } else if (pdf == 2) {
    add_document(fresh, doc_slot_new(*engine.active_slot()->document));
    start = std::chrono::steady_clock::now();
    if (!measured_lists(fresh)) return 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return print_child_result(seconds, merged->find("pages")->as_u64());
}

// A merge (with a third argument of 1, the PDF of the merge; with 2, the
// lists of its cross-references and hyperlinks) of each kind of template,
// at two sizes 4x apart, in a fresh program: the time of the command alone
// should grow with the records, no faster.
void BM_MergeTemplate_FreshProcess(benchmark::State& state) {
  const auto kind = static_cast<int>(state.range(0));
  state.SetLabel(kTemplateNames[kind]);
  time_fresh_child(state, kKindMergeChild, "the child could not merge", "pages",
                   cat(kind, ":", state.range(1), ":", state.range(2)));
}
void template_sizes(benchmark::internal::Benchmark* b) {
  for (int pdf = 0; pdf < 2; ++pdf)
    for (int kind = 0; kind < kTemplateKinds; ++kind) {
      b->Args({kind, 500, pdf})->Args({kind, 2000, pdf});
      if (kind == kPlain && !pdf) b->Args({kind, 10000, pdf})->Args({kind, 40000, pdf});
    }
  for (int kind : {kFootnote, kCrossReference, kContinuedList})
    b->Args({kind, 250, 2})->Args({kind, 1000, 2});
}
BENCHMARK(BM_MergeTemplate_FreshProcess)
    ->Apply(template_sizes)
    ->ArgNames({"kind", "records", "pdf"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pm

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], pm::kReadChild) == 0) return pm::read_child(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], pm::kMergeChild) == 0) return pm::merge_child(argv[2], false);
  if (argc == 3 && std::strcmp(argv[1], pm::kQrMergeChild) == 0) return pm::merge_child(argv[2], true);
  if (argc == 4 && std::strcmp(argv[1], pm::kFullMergeChild) == 0)
    return pm::full_merge_child(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], pm::kKindMergeChild) == 0)
    return pm::kind_merge_child(argv[2], argv[3]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
