// The readers and matchers whose cost once grew faster than their input,
// each at four sizes four times apart, through the command or call a user's
// file goes through: IDML reference lists against the package's condition
// ids (an id of N tokens beside a list of N tokens, and an id of N
// characters beside N one-letter tokens), and N condition ids of one token,
// holding a space, or each a prefix of the next, with the peak memory the
// open takes, IDML conditions whose names mend
// alike, .ase swatches whose names mend
// alike (N twins) or need nothing, a DTD of N elements, tagged text of N
// style names that mend alike, and Word and Excel files of many empty
// elements with the peak memory they take (peak_MB, VmHWM above where it
// stood). For instructions: valgrind --tool=callgrind --toggle-collect='*BM_*'.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/base64.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "base/zip.h"
#include "bench_docx.h"
#include "bench_memory.h"
#include "doc/document.h"
#include "doc/edit/doc_new.h"
#include "doc/story.h"
#include "engine/args.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "idml/import/idml_import.h"
#include "textimport/dispatch.h"

namespace {
using namespace pm;

json::Value object_of(std::initializer_list<std::pair<const char*, json::Value>> members) {
  json::Object o;
  for (const auto& [k, v] : members) o.insert_or_assign(k, v);
  return json::Value(std::move(o));
}

// The counts of a benchmark of one argument: four, four times apart.
void at_four_counts(benchmark::internal::Benchmark* b) {
  for (const std::int64_t n : {1000, 4000, 16000, 64000}) b->Arg(n);
}

void reset_peak() {
  if (std::FILE* clear = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", clear);
    std::fclose(clear);
  }
}

// A package of one condition whose Self is `self`, and one story of one
// range whose AppliedConditions is `list`.
std::string condition_package(std::string_view self, std::string_view list) {
  zip::Writer w;
  (void)w.add("mimetype", "application/vnd.adobe.indesign-idml-package", zip::Method::Store);
  (void)w.add("designmap.xml",
              cat("<?xml version=\"1.0\"?><Document Name=\"Lists.indd\"><Condition Self=\"", self,
                  "\" Name=\"c\"/><Layer Self=\"l1\" Name=\"Layer 1\"/>"
                  "<Story Self=\"st1\"><ParagraphStyleRange><CharacterStyleRange AppliedConditions=\"",
                  list,
                  "\"><Content>x</Content></CharacterStyleRange></ParagraphStyleRange></Story>"
                  "<Spread Self=\"s1\"><Page Self=\"p1\"/><TextFrame Self=\"f1\" ParentStory=\"st1\"/>"
                  "</Spread></Document>"),
              zip::Method::Deflate);
  return *w.finish();
}

// 0: Self "Condition/" + "w " x N + "z" beside N tokens "w"; 1: a Self of N
// characters "a" beside N tokens "a".
void BM_OpenIdmlConditionList(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(1));
  std::string self, list;
  if (state.range(0) == 0) {
    self = "Condition/";
    for (std::size_t i = 0; i < n; ++i) self += "w ";
    self += "z";
    for (std::size_t i = 0; i < n; ++i) list += i ? " w" : "w";
  } else {
    self.assign(n, 'a');
    for (std::size_t i = 0; i < n; ++i) list += i ? " a" : "a";
  }
  const std::string bytes = condition_package(self, list);
  bool opened = false;
  for (auto _ : state) {
    auto doc = import_idml(bytes, nullptr);
    opened = doc.has_value();
    benchmark::DoNotOptimize(doc);
  }
  state.counters["package_KB"] = static_cast<double>(bytes.size()) / 1024;
  state.counters["opened"] = opened ? 1 : 0;
}
BENCHMARK(BM_OpenIdmlConditionList)
    ->ArgsProduct({{0, 1}, {1000, 4000, 16000, 64000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The names the package's runs apply, counted over every run.
double conditions_applied(const Document& doc) {
  std::size_t applied = 0;
  for (const auto& [id, story] : doc.stories)
    for (const CharRun& run : story->chars)
      if (run.format.over.conditions) applied += run.format.over.conditions->size();
  return static_cast<double>(applied);
}

// A package of a condition of each Self, and one story of one range whose
// AppliedConditions is `list`.
std::string conditions_package(const std::vector<std::string>& selfs, std::string_view list) {
  std::string designmap = "<?xml version=\"1.0\"?><Document Name=\"Ids.indd\">";
  for (std::size_t i = 0; i < selfs.size(); ++i)
    designmap += cat("<Condition Self=\"", selfs[i], "\" Name=\"c", i, "\"/>");
  designmap +=
      cat("<Layer Self=\"l1\" Name=\"Layer 1\"/>"
          "<Story Self=\"st1\"><ParagraphStyleRange><CharacterStyleRange AppliedConditions=\"",
          list,
          "\"><Content>x</Content></CharacterStyleRange></ParagraphStyleRange></Story>"
          "<Spread Self=\"s1\"><Page Self=\"p1\"/><TextFrame Self=\"f1\" ParentStory=\"st1\"/>"
          "</Spread></Document>");
  zip::Writer w;
  (void)w.add("mimetype", "application/vnd.adobe.indesign-idml-package", zip::Method::Store);
  (void)w.add("designmap.xml", designmap, zip::Method::Deflate);
  return *w.finish();
}

// The package's condition ids in three shapes, with the peak memory the
// open takes. 0: n one-token ids "Condition/c<i>", all named in one list;
// 1: n ids holding a space, "Condition/c <i>", all named in one list; 2: n
// ids each a prefix of the next, "Condition/P", "Condition/P p", ..., and a
// list of "Condition/P" and 4n - 1 tokens "p" (the ids' bytes grow as n
// squared: four times a step as n doubles). Memory an earlier case freed
// is taken again unseen: run each case alone for its peak.
void BM_OpenIdmlConditionIds(benchmark::State& state) {
  const std::int64_t shape = state.range(0);
  const auto n = static_cast<std::size_t>(state.range(1));
  std::vector<std::string> selfs;
  selfs.reserve(n);
  std::string list;
  if (shape == 2) {
    std::string self = "Condition/P";
    for (std::size_t i = 0; i < n; ++i) {
      selfs.push_back(self);
      self += " p";
    }
    list = "Condition/P";
    for (std::size_t i = 1; i < 4 * n; ++i) list += " p";
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      selfs.push_back(cat(shape == 0 ? "Condition/c" : "Condition/c ", i));
      list += cat(i ? " " : "", selfs.back());
    }
  }
  const std::string bytes = conditions_package(selfs, list);
  std::size_t id_bytes = 0;
  for (const std::string& self : selfs) id_bytes += self.size();
  selfs = {};
  list = {};
  double peak = 0, applied = 0;
  bool opened = false;
  for (auto _ : state) {
    reset_peak();
    const double before = bench::status_mb("VmRSS");
    auto doc = import_idml(bytes, nullptr);
    peak = bench::status_mb("VmHWM") - before;
    opened = doc.has_value();
    if (doc) applied = conditions_applied(*doc);
    benchmark::DoNotOptimize(doc);
  }
  state.counters["ids_KB"] = static_cast<double>(id_bytes) / 1024;
  state.counters["package_KB"] = static_cast<double>(bytes.size()) / 1024;
  state.counters["peak_MB"] = peak;
  state.counters["applied"] = applied;
  state.counters["opened"] = opened ? 1 : 0;
}
BENCHMARK(BM_OpenIdmlConditionIds)
    ->ArgsProduct({{0, 1}, {6'250, 25'000, 100'000, 400'000}})
    ->ArgsProduct({{2}, {1'000, 2'000, 4'000, 8'000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A package of `n` conditions whose names are "X" and three bytes that are
// not UTF-8, all of which read as "X\uFFFD\uFFFD\uFFFD".
void BM_OpenIdmlTwinNames(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::string conditions;
  for (std::size_t i = 0; i < n; ++i) {
    const auto byte = [&](std::size_t shift) { return static_cast<char>(0x80 + (i >> shift & 0x3F)); };
    conditions += cat("<Condition Self=\"Condition/c", i, "\" Name=\"X", byte(12), byte(6), byte(0), "\"/>");
  }
  zip::Writer w;
  (void)w.add("mimetype", "application/vnd.adobe.indesign-idml-package", zip::Method::Store);
  (void)w.add(
      "designmap.xml",
      cat("<?xml version=\"1.0\"?><Document Name=\"Twins.indd\">", conditions,
          "<Layer Self=\"l1\" Name=\"Layer 1\"/><Spread Self=\"s1\"><Page Self=\"p1\"/></Spread></Document>"),
      zip::Method::Deflate);
  const std::string bytes = *w.finish();
  double conditions_read = 0;
  for (auto _ : state) {
    auto doc = import_idml(bytes, nullptr);
    conditions_read = doc ? static_cast<double>(doc->conditions.size()) : 0;
    benchmark::DoNotOptimize(doc);
  }
  state.counters["conditions"] = conditions_read;
}
BENCHMARK(BM_OpenIdmlTwinNames)->Apply(at_four_counts)->Unit(benchmark::kMillisecond)->Iterations(1);

void put16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v & 0xFF);
}

// An .ase of `n` RGB swatches. With `twins`, each name is "X" and two lone
// low surrogates (up to a million), all of which read as "X\uFFFD\uFFFD";
// else "Swatch i".
std::string ase_of(std::size_t n, bool twins) {
  std::string out = "ASEF";
  put16(out, 1);
  put16(out, 0);
  put16(out, static_cast<std::uint16_t>(n >> 16));
  put16(out, static_cast<std::uint16_t>(n & 0xFFFF));
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<std::uint16_t> units;
    if (twins) {
      units = {'X', static_cast<std::uint16_t>(0xDC00 + (i >> 10 & 0x3FF)),
               static_cast<std::uint16_t>(0xDC00 + (i & 0x3FF))};
    } else {
      for (char c : cat("Swatch ", i)) units.push_back(static_cast<std::uint16_t>(c));
    }
    units.push_back(0);
    std::string entry;
    put16(entry, static_cast<std::uint16_t>(units.size()));
    for (std::uint16_t u : units) put16(entry, u);
    entry += "RGB ";
    for (int k = 0; k < 3; ++k) entry += std::string("\x3f\x00\x00\x00", 4);  // 0.5
    put16(entry, 2);
    put16(out, 1);
    put16(out, static_cast<std::uint16_t>(entry.size() >> 16));
    put16(out, static_cast<std::uint16_t>(entry.size() & 0xFFFF));
    out += entry;
  }
  return out;
}

// `command(engine)` timed, each time in an engine of its own that holds a
// new document.
template <class Command>
void run_on_new_document(benchmark::State& state, Command command) {
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine = engine_new();
    add_document(engine, doc_slot_new(document_new(new_document_options_default())));
    state.ResumeTiming();
    auto r = command(engine);
    if (!r) state.SkipWithError(fmt_command_error(r.error()).c_str());
    benchmark::DoNotOptimize(r);
  }
}

// swatch.load into a new document: 0 names with nothing to mend, 1 twins.
void BM_LoadAseSwatches(benchmark::State& state) {
  const std::string args_base64 =
      base64_encode(ase_of(static_cast<std::size_t>(state.range(1)), state.range(0) == 1));
  double added = 0;
  run_on_new_document(state, [&](Engine& engine) {
    auto r = run_command(engine, "swatch.load", object_of({{"base64", json::Value(args_base64)}}));
    if (r)
      if (const json::Value* v = json_object_get(*r, "added")) added = static_cast<double>(v->as_u64());
    return r;
  });
  state.counters["added"] = added;
}
BENCHMARK(BM_LoadAseSwatches)
    ->ArgsProduct({{0, 1}, {2500, 10000, 40000, 160000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// xml.loadDtd of `n` element declarations.
void BM_LoadDtd(benchmark::State& state) {
  std::string dtd;
  for (std::int64_t i = 0; i < state.range(0); ++i) dtd += cat("<!ELEMENT e", i, " (#PCDATA)>\n");
  const json::Value args = object_of({{"text", json::Value(dtd)}});
  run_on_new_document(state, [&](Engine& engine) { return run_command(engine, "xml.loadDtd", args); });
}
BENCHMARK(BM_LoadDtd)->Apply(at_four_counts)->Unit(benchmark::kMillisecond)->Iterations(1);

// Tagged text of `n` paragraph styles placed: 0 names with nothing to mend,
// 1 names that all mend alike ("Style" and two marks' characters, each
// read as U+FFFD).
void BM_PlaceTaggedStyleNames(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(1));
  std::string text = "<UNICODE-WIN>\r\n<Version:7>\r\n";
  std::vector<std::string> names;
  for (std::size_t i = 0; i < n; ++i)
    names.push_back(state.range(0) == 1 ? cat("Style", utf8::encode(0xE100 + (i >> 8 & 0xFF)),
                                              utf8::encode(0xE100 + (i & 0xFF)))
                                        : cat("Style ", i));
  for (const std::string& name : names) text += cat("<DefineParaStyle:", name, "=<cSize:10.000000>>\r\n");
  // One paragraph of the last style: composing a paragraph per style costs
  // a lookup among all styles each, which is not the reader's.
  text += cat("<ParaStyle:", names.back(), ">Text");
  const std::string args_base64 = base64_encode(text);
  run_on_new_document(state, [&](Engine& engine) {
    return run_command(
        engine, "file.place",
        object_of({{"base64", json::Value(args_base64)}, {"name", json::Value("styles.txt")}}));
  });
}
BENCHMARK(BM_PlaceTaggedStyleNames)
    ->ArgsProduct({{0, 1}, {1000, 4000, 16000, 64000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Files of many empty elements read into a story: 0 a Word paragraph of N
// empty runs, 1 N tabs in Word runs of 100, each run its own paragraph, 2 a
// workbook of N empty shared strings (one cell showing the first).
std::string empty_elements_file(std::int64_t kind, std::size_t n) {
  if (kind == 0 || kind == 1) {
    std::string body = kind == 0 ? "<w:p>" : "<w:p><w:r>";
    body.reserve(n * 8 + n / 10 + 32);
    for (std::size_t i = 0; i < n; ++i) {
      if (kind == 1 && i > 0 && i % 100 == 0) body += "</w:r></w:p><w:p><w:r>";
      body += kind == 0 ? "<w:r/>" : "<w:tab/>";
    }
    body += kind == 0 ? "</w:p>" : "</w:r></w:p>";
    return bench::docx_of_body(body);
  }
  std::string sst = "<sst>";
  sst.reserve(n * 5 + 16);
  for (std::size_t i = 0; i < n; ++i) sst += "<si/>";
  sst += "</sst>";
  zip::Writer w;
  (void)w.add(
      "xl/worksheets/sheet1.xml",
      "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row></sheetData></worksheet>",
      zip::Method::Deflate);
  (void)w.add("xl/sharedStrings.xml", sst, zip::Method::Deflate);
  return *w.finish();
}

void BM_ReadEmptyElements(benchmark::State& state) {
  const std::int64_t kind = state.range(0);
  const std::string bytes = empty_elements_file(kind, static_cast<std::size_t>(state.range(1)));
  double peak = 0;
  bool read = false;
  for (auto _ : state) {
    reset_peak();
    const double before = bench::status_mb("VmRSS");
    auto r = open_text_file(kind == 2 ? "book.xlsx" : "runs.docx", bytes);
    peak = bench::status_mb("VmHWM") - before;
    read = r.has_value();
    benchmark::DoNotOptimize(r);
  }
  state.counters["file_KB"] = static_cast<double>(bytes.size()) / 1024;
  state.counters["peak_MB"] = peak;
  state.counters["read"] = read ? 1 : 0;
}
BENCHMARK(BM_ReadEmptyElements)
    ->Args({0, 156'250})
    ->Args({0, 625'000})
    ->Args({0, 2'500'000})
    ->Args({0, 10'000'000})
    ->Args({1, 46'875})
    ->Args({1, 187'500})
    ->Args({1, 750'000})
    ->Args({1, 3'000'000})
    ->Args({2, 78'125})
    ->Args({2, 312'500})
    ->Args({2, 1'250'000})
    ->Args({2, 5'000'000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
