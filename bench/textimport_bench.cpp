// Text import: a 500-page Word file (6,700 paragraphs, made by LibreOffice
// from text) read into a story, beside LibreOffice converting the same file
// to text; each reader at one and at twice its input (DOCX, RTF of 5 and
// 10 MB, workbooks of 50,000 and 100,000 cells), for the growth with size;
// and inputs past the readers' limits (a million empty Word paragraphs,
// workbook cells at the far corners of a sheet). Beside them the text
// writers (plain text, RTF, tagged text) of a story of 5 and 10 MB, each
// paragraph measured as it is written.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "base/strings.h"
#include "base/zip.h"
#include "bench_docx.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/edit/table_ops.h"
#include "doc/text/date_format.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "temp_names.h"
#include "textimport/dispatch.h"
#include "textimport/export/text_export.h"
#include "textimport/tagged/tagged_text.h"

namespace {
using namespace pm;
namespace fs = std::filesystem;

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string paragraph_text(std::size_t paragraphs) {
  std::string text;
  for (std::size_t i = 0; i < paragraphs; ++i)
    text += cat("Paragraph ", i, " of a long story: Zażółć gęślą jaźń, съешь ещё, 日本語\tand a tab.\n");
  return text;
}

// The run's own folder for LibreOffice's files, removed at exit.
struct BenchFolder {
  fs::path dir;
  BenchFolder() {
    auto tmpl = bench::temp_template("pm_textimport_bench");
    if (const char* made = ::mkdtemp(tmpl.data())) dir = made;
  }
  ~BenchFolder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

fs::path bench_folder() {
  static const BenchFolder folder;
  return folder.dir;
}

std::string soffice(const fs::path& dir) {
  return cat("soffice -env:UserInstallation=file://", (dir / "profile").string(), " --headless");
}

// The Word file LibreOffice makes of `paragraphs` paragraphs; empty without
// soffice.
const std::string& libreoffice_docx(std::size_t paragraphs) {
  static std::map<std::size_t, std::string> made;
  auto [it, fresh] = made.try_emplace(paragraphs);
  if (fresh) {
    const fs::path dir = bench_folder();
    const fs::path txt = dir / cat("story", paragraphs, ".txt");
    std::ofstream(txt, std::ios::binary) << paragraph_text(paragraphs);
    const std::string cmd = cat(soffice(dir), " --infilter='Text (encoded):UTF8' --convert-to docx --outdir ",
                                dir.string(), " ", txt.string(), " >/dev/null 2>&1");
    if (std::system(cmd.c_str()) == 0) it->second = read_all(dir / cat("story", paragraphs, ".docx"));
  }
  return it->second;
}

void BM_ImportLibreOfficeDocx(benchmark::State& state) {
  const std::string& docx = libreoffice_docx(static_cast<std::size_t>(state.range(0)));
  if (docx.empty()) {
    state.SkipWithError("soffice not found");
    return;
  }
  for (auto _ : state) {
    auto r = open_text_file("story.docx", docx);
    if (!r) state.SkipWithError("import failed");
    benchmark::DoNotOptimize(r);
  }
  state.counters["bytes"] = static_cast<double>(docx.size());
}
BENCHMARK(BM_ImportLibreOfficeDocx)->Arg(6700)->Arg(13400)->Unit(benchmark::kMillisecond);

// The peer: LibreOffice turning the same 500-page file into text, start-up
// included (one run per iteration; its time is measured by the clock).
void BM_LibreOfficeDocxToText(benchmark::State& state) {
  if (libreoffice_docx(6700).empty()) {
    state.SkipWithError("soffice not found");
    return;
  }
  const fs::path dir = bench_folder();
  const std::string cmd =
      cat(soffice(dir), " --convert-to 'txt:Text (encoded):UTF8' --outdir ", (dir / "text").string(), " ",
          (dir / "story6700.docx").string(), " >/dev/null 2>&1");
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("soffice failed");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_LibreOfficeDocxToText)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// An RTF file of about `megabytes` MB: plain paragraphs with bold runs,
// escapes and Unicode.
std::string rtf_file(std::size_t megabytes) {
  std::string out = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ";
  for (std::size_t i = 0; out.size() < megabytes * 1'000'000; ++i)
    out += cat("Paragraph ", i, " with {\\b bold} text, caf\\'e9 and \\u8364? euros.\\par\n");
  return out + "}";
}

void BM_ImportRtf(benchmark::State& state) {
  const std::string rtf = rtf_file(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto r = open_text_file("story.rtf", rtf);
    if (!r) state.SkipWithError("import failed");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ImportRtf)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);

// A workbook of `cells` cells in 10 columns, half numbers, half shared
// strings.
std::string xlsx_file(std::size_t cells) {
  std::string sheet = "<worksheet><sheetData>";
  std::string sst = "<sst>";
  std::size_t strings = 0;
  for (std::size_t r = 0; r * 10 < cells; ++r) {
    sheet += "<row>";
    for (std::size_t c = 0; c < 10; ++c) {
      if (c % 2) {
        sheet += cat("<c t=\"s\"><v>", strings++, "</v></c>");
        sst += cat("<si><t>text ", r, "-", c, "</t></si>");
      } else {
        sheet += cat("<c><v>", r * 10 + c, ".25</v></c>");
      }
    }
    sheet += "</row>";
  }
  zip::Writer w;
  (void)w.add("xl/worksheets/sheet1.xml", sheet + "</sheetData></worksheet>", zip::Method::Deflate);
  (void)w.add("xl/sharedStrings.xml", sst + "</sst>", zip::Method::Deflate);
  return *w.finish();
}

void BM_ImportXlsx(benchmark::State& state) {
  const std::string xlsx = xlsx_file(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto r = open_text_file("book.xlsx", xlsx);
    if (!r) state.SkipWithError("import failed");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ImportXlsx)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// A Word file of `n` empty paragraphs (1.1 MB for a million): read, or
// refused past the paragraph cap. `refused` counts the runs that failed.
void BM_DocxOfEmptyParagraphs(benchmark::State& state) {
  std::string body;
  for (std::int64_t i = 0; i < state.range(0); ++i) body += "<w:p/>";
  const std::string docx = bench::docx_of_body(body);
  state.counters["file_MB"] = static_cast<double>(docx.size()) / 1e6;
  for (auto _ : state) {
    auto r = open_text_file("empty.docx", docx);
    state.counters["refused"] = r ? 0 : 1;
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_DocxOfEmptyParagraphs)
    ->Arg(200'001)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A workbook of three cells at the far corners of a sheet: A1, XFD1 and
// A1048576.
void BM_XlsxFarApartCells(benchmark::State& state) {
  zip::Writer w;
  (void)w.add("xl/worksheets/sheet1.xml",
              "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"XFD1\"><v>2</v></c></row>"
              "<row r=\"1048576\"><c r=\"A1048576\"><v>3</v></c></row></sheetData></worksheet>",
              zip::Method::Deflate);
  const std::string xlsx = *w.finish();
  for (auto _ : state) {
    auto r = open_text_file("far.xlsx", xlsx);
    if (!r) state.SkipWithError("import failed");
    state.counters["cells"] = r ? static_cast<double>(r->story.tables.begin()->second->cells.size()) : 0;
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_XlsxFarApartCells)->Unit(benchmark::kMillisecond)->Iterations(1);

// A story of about `megabytes` MB: paragraphs each holding a text
// variable's marker, and every 1,000th a table of 20 rows of 3 cells.
Story export_story(std::size_t megabytes) {
  const std::string variable = marker_text(text_variable_marker(0));
  std::string text;
  for (std::size_t i = 0; text.size() < megabytes * 1'000'000; ++i)
    text += cat("Paragraph ", i, " of a long story: Zażółć gęślą jaźń ", variable, ", 日本語\tand a tab.\n");
  Story story = story_new_with_text(1, text, ParaFormat{});
  const std::vector<std::vector<std::string>> rows(20, {"cell one", "cell two", "cell three"});
  for (std::size_t at = story.text.size(), n = 0; n < megabytes * 10; ++n) {
    at = story.text.rfind('\n', at - 1);
    if (at == std::string::npos) break;
    story_insert_table(story, at + 1, table_from_cells(100 + n, rows, 300, ParaFormat{}, CharFormat{}));
  }
  return story;
}

// The text of either form of the writers' answer.
[[maybe_unused]] std::size_t written_size(const std::string& text) { return text.size(); }
template <class R>
std::size_t written_size(const R& result) {
  return result ? result->size() : 0;
}

// range(0): MB of story; range(1): 0 plain text, 1 RTF, 2 tagged text.
void BM_ExportText(benchmark::State& state) {
  Document doc = document_new(NewDocumentOptions{});
  doc.textVariables = {TextVariable{"V", VarCustom{"a variable's text"}, "", ""}};
  const Story story = export_story(static_cast<std::size_t>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto written = state.range(1) == 0   ? export_plain_text(doc, story)
                         : state.range(1) == 1 ? export_rtf(doc, story)
                                               : export_tagged_text(doc, story);
    bytes = written_size(written);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["written_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_ExportText)
    ->Args({5, 0})
    ->Args({10, 0})
    ->Args({5, 1})
    ->Args({10, 1})
    ->Args({5, 2})
    ->Args({10, 2})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
