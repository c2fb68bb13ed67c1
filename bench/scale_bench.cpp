// Commands over inputs that grow: each at 1×, 10× and 100× of the size a
// probe found slow, so that the growth shows (10× the input should cost at
// most 12× the time). Run pinned to one core:
//   taskset -c 0 build/<dir>/bench/scale_bench
// and under callgrind for instruction counts:
//   taskset -c 0 valgrind --tool=callgrind build/<dir>/bench/scale_bench --benchmark_filter=<name>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/base64.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "compose/grep_styles.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/text/list_number.h"
#include "doc/text/story_ops.h"
#include "engine/availability.h"
#include "engine/engine.h"
#include "engine/output_files.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "format/project.h"
#include "geom/shapes.h"
#include "images/decoder.h"

namespace pm {
namespace {

namespace fs = std::filesystem;

Engine engine_with(Document doc) {
  Engine engine = engine_new();
  engine.commands = command_registry();
  add_document(engine, doc_slot_new(std::move(doc)));
  return engine;
}

json::Value text_args(std::string text) {
  json::Object o;
  o.emplace("text", json::Value(std::move(text)));
  return o;
}

void run_or_skip(benchmark::State& state, Engine& engine, std::string_view id, json::Value args) {
  auto r = run_command(engine, id, std::move(args));
  if (!r) state.SkipWithError(fmt_command_error(r.error()).c_str());
  benchmark::DoNotOptimize(r);
}

// One story of `changes` tracked changes, added and deleted runs in turn
// with plain runs between, some holding line feeds.
Document tracked_changes_document(std::size_t changes) {
  NewDocumentOptions o;
  o.pages = 1;
  Document doc = document_new(o);
  const std::string piece = "Words added\n";
  std::string text;
  for (std::size_t i = 0; i < 2 * changes; ++i) text += piece;
  auto made = new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 576, 756}, doc.layers.front().id, text,
                             para_format_default());
  if (!made) std::abort();
  Story& story = story_make_mut(doc.stories.at(made->second));
  const CharRun base = story.chars.front();
  story.chars.clear();
  for (std::size_t i = 0; i < 2 * changes; ++i) {
    CharRun run = base;
    run.len = piece.size();
    if (i % 4 == 0) run.format.over.change = ChangeMark::Inserted;
    if (i % 4 == 2) run.format.over.change = ChangeMark::Deleted;
    story.chars.push_back(run);
  }
  return doc;
}

// 2,000 changes took 2.7 s and 20,000 more than 120 s.
void BM_AcceptAllChanges(benchmark::State& state) {
  Engine engine = engine_with(tracked_changes_document(static_cast<std::size_t>(state.range(0))));
  const Shared<Document> before = engine.active_slot()->document;
  for (auto _ : state) {
    engine.active_slot()->document = before;
    run_or_skip(state, engine, "changes.acceptAll", json::Object{});
  }
}
BENCHMARK(BM_AcceptAllChanges)->Arg(2'000)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

// `n` unnamed rectangles on one page, all selected.
Document rectangles_document(std::size_t n) {
  NewDocumentOptions o;
  o.pages = 1;
  Document doc = document_new(o);
  for (std::size_t i = 0; i < n; ++i) {
    Item item;
    item.id = issue_id(doc);
    item.path = rect_path({0, 0, 10, 10});
    if (!insert_item(doc, SpreadList::Doc, 0, std::move(item), std::nullopt)) std::abort();
  }
  return doc;
}

// 2,000 objects took 8.2 s and 5,000 more than 120 s.
void BM_FormFieldsOnUnnamedObjects(benchmark::State& state) {
  Engine engine = engine_with(rectangles_document(static_cast<std::size_t>(state.range(0))));
  DocSlot& slot = *engine.active_slot();
  for (const auto& item : slot.document->spreads.front()->items) slot.selection.items.push_back(item->id);
  const Shared<Document> before = slot.document;
  for (auto _ : state) {
    slot.document = before;
    json::Object args;
    args.emplace("kind", json::Value("textField"));
    run_or_skip(state, engine, "form.set", std::move(args));
  }
}
BENCHMARK(BM_FormFieldsOnUnnamedObjects)
    ->Arg(2'000)
    ->Arg(20'000)
    ->Arg(200'000)
    ->Unit(benchmark::kMillisecond);

// A DTD of `n` parameter entities, each using one declared before it (the
// one at half its number, so they nest about log n deep), and `n` element
// declarations naming them: 40,000 entities or 200,000 elements took more
// than 30 s.
std::string many_declarations_dtd(std::size_t n) {
  std::string dtd = "<!ENTITY % e0 \"a\">";
  for (std::size_t i = 1; i < n; ++i) dtd += cat("<!ENTITY % e", i, " \"%e", i / 2, "; | b\">");
  dtd += "<!ELEMENT a EMPTY><!ELEMENT b EMPTY>";
  for (std::size_t i = 0; i < n; ++i) dtd += cat("<!ELEMENT x", i, " (%e", i, ";)*>");
  return dtd;
}

void BM_LoadDtdOfManyDeclarations(benchmark::State& state) {
  const std::string dtd = many_declarations_dtd(static_cast<std::size_t>(state.range(0)));
  NewDocumentOptions o;
  o.pages = 1;
  Engine engine = engine_with(document_new(o));
  const Shared<Document> before = engine.active_slot()->document;
  for (auto _ : state) {
    engine.active_slot()->document = before;
    run_or_skip(state, engine, "xml.loadDtd", text_args(dtd));
  }
}
BENCHMARK(BM_LoadDtdOfManyDeclarations)->Arg(2'000)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

// `n` element declarations and no entities: each one's tag is added to the
// document.
void BM_LoadDtdOfManyElements(benchmark::State& state) {
  std::string dtd = "<!ELEMENT a EMPTY><!ELEMENT b EMPTY>";
  for (std::size_t i = 0; i < static_cast<std::size_t>(state.range(0)); ++i)
    dtd += cat("<!ELEMENT x", i, " (a | b)*>");
  NewDocumentOptions o;
  o.pages = 1;
  Engine engine = engine_with(document_new(o));
  const Shared<Document> before = engine.active_slot()->document;
  for (auto _ : state) {
    engine.active_slot()->document = before;
    run_or_skip(state, engine, "xml.loadDtd", text_args(dtd));
  }
}
BENCHMARK(BM_LoadDtdOfManyElements)->Arg(2'000)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

// One tagged frame whose story holds `n` paragraphs, each with runs of two
// formats: 100,000 paragraphs took more than 30 s.
Document many_paragraphs_document(std::size_t n) {
  NewDocumentOptions o;
  o.pages = 1;
  Document doc = document_new(o);
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += i + 1 < n ? "Some words & more\n" : "Some words & more";
  auto made = new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 576, 756}, doc.layers.front().id, text,
                             para_format_default());
  if (!made) std::abort();
  item_by_id_mut(doc, made->first)->xmlTag = "story";
  Story& story = story_make_mut(doc.stories.at(made->second));
  const CharRun base = story.chars.front();
  story.chars.clear();
  for (std::size_t i = 0; i < n; ++i) {
    CharRun words = base, rest = base;
    words.len = 10;
    words.format.over.xmlTag = "em";
    rest.len = i + 1 < n ? 8 : 7;
    story.chars.push_back(words);
    story.chars.push_back(rest);
  }
  doc.xml.root = "doc";
  return doc;
}

void BM_ExportXmlOfManyParagraphs(benchmark::State& state) {
  Engine engine = engine_with(many_paragraphs_document(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) run_or_skip(state, engine, "file.exportXml", json::Object{});
}
BENCHMARK(BM_ExportXmlOfManyParagraphs)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// `n` tagged frames and an XML of `n` elements for them: the import cost
// elements × frames.
void BM_ImportXmlIntoManyFrames(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  NewDocumentOptions o;
  o.pages = 1;
  Document doc = document_new(o);
  std::string xml = "<doc>";
  for (std::size_t i = 0; i < n; ++i) {
    const double y = static_cast<double>(i % 100) * 7;
    auto made = new_text_frame(doc, SpreadList::Doc, 0, {36, y, 500, y + 6}, std::nullopt, "old",
                               para_format_default());
    if (!made) std::abort();
    item_by_id_mut(doc, made->first)->xmlTag = "p";
    xml += "<p>new words</p>";
  }
  xml += "</doc>";
  Engine engine = engine_with(std::move(doc));
  const Shared<Document> before = engine.active_slot()->document;
  for (auto _ : state) {
    engine.active_slot()->document = before;
    run_or_skip(state, engine, "file.importXml", text_args(xml));
  }
}
BENCHMARK(BM_ImportXmlIntoManyFrames)->Arg(200)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMillisecond);

// A book of two members whose style source holds `n` paragraph styles, all
// also in the other member: 10,000 styles took more than 120 s.
void BM_BookSyncStylesOfManyStyles(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const fs::path dir =
      fs::temp_directory_path() / cat("pm-scale-bench-", static_cast<std::int64_t>(::getpid()));
  fs::create_directories(dir);
  NewDocumentOptions o;
  o.pages = 1;
  Document member = document_new(o);
  Styles styles = *member.styles;
  for (std::size_t i = 0; i < n; ++i) {
    ParagraphStyle s;
    s.name = cat("Style ", i);
    styles.paragraph.push_back(std::move(s));
  }
  member.styles = share(std::move(styles));
  const std::string project = write_project(member).value();
  for (const char* name : {"a.pmd", "b.pmd"})
    if (!write_file_replacing(dir / name, project)) std::abort();
  Engine engine = engine_with(document_new(o));
  Book book;
  book.path = utf8_from_path(dir / "s.pmbook");
  book.documents = {utf8_from_path(dir / "a.pmd"), utf8_from_path(dir / "b.pmd")};
  engine.book = book;
  for (auto _ : state) run_or_skip(state, engine, "book.syncStyles", json::Object{});
  fs::remove_all(dir);
}
BENCHMARK(BM_BookSyncStylesOfManyStyles)->Arg(100)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

// Placing an SVG whose drawing costs `octaves` turbulence octaves (a million
// made the window wait 10 s): placing only measures the file, so its cost
// does not follow the drawing's.
void BM_PlaceSvgSlowToDraw(benchmark::State& state) {
  const std::string svg =
      cat("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><filter id='t' x='0' y='0' "
          "width='1' height='1'><feTurbulence baseFrequency='0.05' numOctaves='",
          state.range(0), "'/></filter><rect width='100' height='100' filter='url(#t)'/></svg>");
  json::Object args;
  args.emplace("base64", json::Value(base64_encode(svg)));
  args.emplace("name", json::Value("noise.svg"));
  NewDocumentOptions o;
  o.pages = 1;
  Engine engine = engine_with(document_new(o));
  const Shared<Document> before = engine.active_slot()->document;
  for (auto _ : state) {
    clear_decoder_cache();  // each placing asks the helper afresh
    engine.active_slot()->document = before;
    run_or_skip(state, engine, "file.place", args);
  }
}
BENCHMARK(BM_PlaceSvgSlowToDraw)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Lines of words that each end in a full stop, `megabytes` of them: the
// GREP `^(\w+\s?)*$` can split each line's words in exponentially many
// ways before it fails (10 MB ran past 60 s).
std::string backtracking_lines(double megabytes) {
  const std::string line = "many words stand on this line of the long story here.\n";
  std::string text;
  const auto size = static_cast<std::size_t>(megabytes * 1024 * 1024);
  text.reserve(size + line.size());
  while (text.size() < size) text += line;
  text.pop_back();
  return text;
}

void BM_GrepFindThatBacktracks(benchmark::State& state) {
  const double megabytes = static_cast<double>(state.range(0)) / 10;
  NewDocumentOptions o;
  o.pages = 1;
  Document doc = document_new(o);
  if (!new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 576, 756}, doc.layers.front().id,
                      backtracking_lines(megabytes), para_format_default()))
    std::abort();
  Engine engine = engine_with(std::move(doc));
  json::Object args;
  args.emplace("find", json::Value("^(\\w+\\s?)*$"));
  args.emplace("grep", json::Value(true));
  for (auto _ : state) {
    // Refused with the work limit's error, or answered: either way bounded.
    auto r = run_command(engine, "find.find", args);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_GrepFindThatBacktracks)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// The same pattern as a GREP style over every paragraph of the text, as
// composing the story applies it.
void grep_style_over_lines(benchmark::State& state, const char* pattern) {
  const std::string text = backtracking_lines(static_cast<double>(state.range(0)) / 10);
  GrepStyle grep;
  grep.pattern = pattern;
  grep.style = "Strong";
  std::vector<StyleOverlay> out;
  for (auto _ : state) {
    out.clear();
    for (std::size_t start = 0; start < text.size();) {
      std::size_t end = text.find('\n', start);
      end = end == std::string::npos ? text.size() : end + 1;
      apply_grep_style(grep, text, start, end, out);
      start = end;
    }
    benchmark::DoNotOptimize(out);
  }
}
void BM_GrepStyleThatBacktracks(benchmark::State& state) { grep_style_over_lines(state, "^(\\w+\\s?)*$"); }
// The peer: a pattern that styles every word of the same text.
void BM_GrepStyleOfEveryWord(benchmark::State& state) { grep_style_over_lines(state, "\\w+"); }
BENCHMARK(BM_GrepStyleThatBacktracks)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrepStyleOfEveryWord)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// An XML of one element of `n` lines into one tagged frame: each line is a
// paragraph with a whole paragraph format (a million took 2.9 GB and could
// not be saved; past 200,000 the import is refused at once).
void BM_ImportXmlOfManyLines(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  NewDocumentOptions o;
  o.pages = 1;
  Document doc = document_new(o);
  auto made =
      new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 500, 700}, std::nullopt, "old", para_format_default());
  if (!made) std::abort();
  item_by_id_mut(doc, made->first)->xmlTag = "p";
  std::string xml = "<doc><p>";
  for (std::size_t i = 0; i < n; ++i) xml += "a line of words\n";
  xml += "</p></doc>";
  Engine engine = engine_with(std::move(doc));
  const Shared<Document> before = engine.active_slot()->document;
  for (auto _ : state) {
    engine.active_slot()->document = before;
    engine.active_slot()->undo.clear();
    auto r = run_command(engine, "file.importXml", text_args(xml));
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ImportXmlOfManyLines)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// A script of `n` steps, each answering the document's description: every
// result is kept and answered.
void BM_ScriptOfManySteps(benchmark::State& state) {
  std::string text;
  for (std::int64_t i = 0; i < state.range(0); ++i) text += "document.list\n";
  NewDocumentOptions o;
  o.pages = 1;
  Engine engine = engine_with(document_new(o));
  for (auto _ : state) run_or_skip(state, engine, "script.run", text_args(text));
}
BENCHMARK(BM_ScriptOfManySteps)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// A script whose first step answers a megabyte that `n` later steps each
// paste into their arguments, of a command that ignores them: the document
// does not grow, so what stays held after the script is what the steps
// left behind (the journal held a copy of each step's arguments: 2,000
// steps took 2 GB). "held MB" counts the heap in use after the run.
CommandResult bench_echo(Engine&, json::Value args) { return args; }
__attribute__((noinline)) CommandResult measured_script(Engine& engine, const json::Value& args) {
  return run_command(engine, "script.run", args);
}
void BM_ScriptPastingOneBigResult(benchmark::State& state) {
  static const std::vector<CommandSpec> commands = [] {
    std::vector<CommandSpec> list(command_registry().begin(), command_registry().end());
    list.push_back(
        {std::nullopt, "bench.echo", "Echo", {}, "{}", always_available, bench_echo, false, false});
    return list;
  }();
  std::string text = cat("bench.echo {\"t\": \"", std::string(1 << 20, 'x'), "\"}\n");
  for (std::int64_t i = 0; i < state.range(0); ++i) text += "edit.deselectAll {\"piece\": \"${0.t}\"}\n";
  const json::Value args = text_args(text);
  NewDocumentOptions o;
  o.pages = 1;
  double held = 0;
  for (auto _ : state) {
    Engine engine = engine_with(document_new(o));
    engine.commands = commands;
    const std::size_t before = mallinfo2().uordblks;
    auto r = measured_script(engine, args);
    if (!r) state.SkipWithError(fmt_command_error(r.error()).c_str());
    r = json::Value();
    held = double(mallinfo2().uordblks - before) / 1e6;
  }
  state.counters["held MB"] = held;
}
BENCHMARK(BM_ScriptPastingOneBigResult)->Arg(200)->Arg(2'000)->Unit(benchmark::kMillisecond);

// An older project text of `n` nested groups: opened by the reader that
// ungroups past 32 levels (32, the peer, opens as any file does).
void BM_OpenDeeplyNestedGroups(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  NewDocumentOptions o;
  o.pages = 1;
  std::string text = document_to_pretty_json(document_new(o));
  std::string group;
  for (std::size_t i = 0; i < n; ++i)
    group += cat(R"({"id": )", 100 + i, R"(, "layer": 0, "shape": "group", "path": {"subpaths": []}, )",
                 R"("xf": [1, 0, 0, 1, 1, 0], "content": {"type": "group", "items": [)");
  group += R"({"id": 99, "layer": 0, "path": {"subpaths": []}})";
  for (std::size_t i = 0; i < n; ++i) group += "]}}";
  const std::string items = "\"items\": [";
  text.insert(text.find(items) + items.size(),
              group + (text[text.find(items) + items.size()] == ']' ? "" : ","));
  const std::string next = "\"nextId\": ";
  const std::size_t at = text.find(next) + next.size();
  text.replace(at, text.find_first_not_of("0123456789", at) - at, std::to_string(100 + n + 1));
  for (auto _ : state) {
    std::vector<std::string> warnings;
    auto doc = read_project(text, &warnings);
    if (!doc) state.SkipWithError(doc.error().message().c_str());
    benchmark::DoNotOptimize(doc);
  }
}
BENCHMARK(BM_OpenDeeplyNestedGroups)
    ->Arg(32)
    ->Arg(100)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Unit(benchmark::kMillisecond);

// book.list of a book of `n` members, as the Book panel asks every frame
// (10,000 members took 6 to 19 s a call): page counts are remembered
// until a member's file changes.
void BM_BookListOfManyMembers(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const fs::path dir =
      fs::temp_directory_path() / cat("pm-scale-bench-list-", static_cast<std::int64_t>(::getpid()));
  fs::create_directories(dir);
  NewDocumentOptions o;
  o.pages = 2;
  const std::string project = write_project(document_new(o)).value();
  Book book;
  book.path = utf8_from_path(dir / "m.pmbook");
  for (std::size_t i = 0; i < n; ++i) {
    const fs::path member = dir / cat("m", i, ".pmd");
    if (!write_file_replacing(member, project)) std::abort();
    book.documents.push_back(utf8_from_path(member));
  }
  Engine engine = engine_with(document_new(o));
  engine.book = book;
  run_or_skip(state, engine, "book.list", json::Object{});  // the first call reads every member
  for (auto _ : state) run_or_skip(state, engine, "book.list", json::Object{});
  fs::remove_all(dir);
}
BENCHMARK(BM_BookListOfManyMembers)->Arg(100)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

// The marks of `n` notes numbered with symbols (10,000 notes took 1.7 GB:
// each mark repeated its symbol n / 6 times); the bytes of all marks are
// counted.
void BM_SymbolNoteMarks(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (std::uint32_t i = 1; i <= n; ++i) bytes += format_list_number(NumberStyle::Symbols, i).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["mark_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SymbolNoteMarks)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
