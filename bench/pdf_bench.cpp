// PDF export: 500 A4 pages of body text composed and exported from a cold
// composition cache (the file size is a counter), and one exported page of
// text and an image rendered at 300 dpi by our page renderer (from the
// document), by poppler's pdftoppm and by MuPDF's mutool (from the exported
// file, each a process of its own, as a user would run them).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_text.h"
#include "compose/compose_cache.h"
#include "doc/doc_error.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/presets.h"
#include "doc/text/story_ops.h"
#include "geom/shapes.h"
#include "images/pixmap.h"
#include "pdf/export.h"
#include "pdf/finish.h"
#include "render/page_renderer.h"

namespace pm {
namespace {

using bench::body_text;
using bench::kA4Height;
using bench::kA4Width;

ParaFormat body_format() {
  ParaFormat f = para_format_default();
  f.chars.size = 10.0;
  f.chars.leading = LeadingPoints{12.0};
  return f;
}

// 500 A4 pages, one frame inside 36 pt margins on each, threaded into one
// story that fills them.
Document book_of_pages(std::size_t pages) {
  NewDocumentOptions o;
  o.width = kA4Width;
  o.height = kA4Height;
  o.pages = pages;
  o.margins = {36, 36, 36, 36};
  Document doc = document_new(o);
  // About 6,700 bytes fill a page at 10 on 12 pt; what does not fit is overset.
  const std::string text = body_text(pages * 7000);
  Id previous = 0;
  for (std::size_t i = 0; i < pages; ++i) {
    const auto r = new_text_frame(doc, SpreadList::Doc, i, Rect{36, 36, kA4Width - 36, kA4Height - 36},
                                  doc.layers.front().id, i == 0 ? std::string_view(text) : "", body_format());
    if (!r) break;
    if (previous) (void)thread_frames(doc, previous, r->first);
    previous = r->first;
  }
  return doc;
}

void BM_ExportPages(benchmark::State& state) {
  const Document doc = book_of_pages(static_cast<std::size_t>(state.range(0)));
  pdf::PdfExportOptions options;
  options.fixedTime = 0;
  std::size_t size = 0, pages = 0, filled = 0;
  for (auto _ : state) {
    ComposeCache cache;  // composition is part of the work
    auto r = pdf::export_pdf(doc, cache, options);
    if (!r) {
      state.SkipWithError(r.error().message().c_str());
      return;
    }
    size = r->bytes.size();
    pages = r->pages;
    benchmark::DoNotOptimize(r->bytes.data());
    state.PauseTiming();
    filled = 0;
    for (const ComposedFrame& f : compose_story_cached(cache, doc, doc.stories.begin()->first)->frames)
      filled += f.lines.empty() ? 0 : 1;
    state.ResumeTiming();
  }
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["pages_with_text"] = static_cast<double>(filled);
  state.counters["file_MB"] = static_cast<double>(size) / 1e6;
  state.counters["workers"] = static_cast<double>(render_thread_count());
}
BENCHMARK(BM_ExportPages)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same 500 pages exported plain (0) and as PDF/X-4 (1), side by side,
// the composition made once beforehand: what the standard itself costs (its
// colour check runs while writing, so the file is not read back). The
// PDF/X-4 time should stay within 10 % of the plain one. (2) adds the check
// of the finished file with its colour scan, as the export ran it before.
void BM_ExportPagesStandard(benchmark::State& state) {
  const Document doc = book_of_pages(500);
  pdf::PdfExportOptions options;
  options.fixedTime = 0;
  if (state.range(0) >= 1) options.standard = pdf::PdfStandard::PdfX4;
  ComposeCache cache;
  if (auto warm = pdf::export_pdf(doc, cache, options); !warm) {
    state.SkipWithError(warm.error().message().c_str());
    return;
  }
  std::size_t size = 0, warnings = 0;
  for (auto _ : state) {
    auto r = pdf::export_pdf(doc, cache, options);
    if (!r) {
      state.SkipWithError(r.error().message().c_str());
      return;
    }
    size = r->bytes.size();
    warnings = r->warnings.size();
    if (state.range(0) == 2) warnings += pdf::check_pdfx4(r->bytes).size();
    benchmark::DoNotOptimize(r->bytes.data());
  }
  state.counters["file_MB"] = static_cast<double>(size) / 1e6;
  state.counters["warnings"] = static_cast<double>(warnings);
}
BENCHMARK(BM_ExportPagesStandard)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// ---- one page of text and an image at 300 dpi ---------------------------------

Bytes ramp_png() {
  Pixmap pm;
  pm.width = pm.height = 600;
  pm.pixels.resize(600 * 600 * 4);
  for (std::uint32_t y = 0; y < 600; ++y)
    for (std::uint32_t x = 0; x < 600; ++x) {
      std::uint8_t* p = &pm.pixels[(y * 600 + x) * 4];
      p[0] = static_cast<std::uint8_t>(255 - x * 255 / 599);
      p[1] = static_cast<std::uint8_t>(y * 120 / 599);
      p[2] = static_cast<std::uint8_t>(x * 255 / 599);
      p[3] = 255;
    }
  return encode_png(pm);
}

// The page the renderer benchmark draws: two columns of text and an image.
Document text_and_image_page() {
  NewDocumentOptions o;
  o.width = kA4Width;
  o.height = kA4Height;
  o.margins = {36, 36, 36, 36};
  Document doc = document_new(o);
  const auto frame = new_text_frame(doc, SpreadList::Doc, 0, Rect{36, 36, 559, 806}, doc.layers.front().id,
                                    body_text(9000), body_format());
  if (frame) std::get<TextFrame>(item_by_id_mut(doc, frame->first)->content).options.columns = 2;
  Asset asset;
  asset.id = issue_id(doc);
  asset.name = "ramp.png";
  asset.mime = "image/png";
  asset.pixels = {{600, 600}};
  asset.bytes = share(ramp_png());
  doc.assets[asset.id] = share(asset);
  Item image =
      new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path(Rect{312, 500, 540, 728}));
  Graphic g;
  g.asset = asset.id;
  g.size = {600, 600};
  g.xf = Affine{0.38, 0, 0, 0.38, 312, 500};
  image.content = g;
  (void)insert_item(doc, SpreadList::Doc, 0, std::move(image));
  return doc;
}

// The exported page in a temporary file, written once and removed at exit.
struct ExportedPage {
  std::filesystem::path path;
  ExportedPage() {
    const Document doc = text_and_image_page();
    ComposeCache cache;
    auto r = pdf::export_pdf(doc, cache, pdf::PdfExportOptions{});
    path = std::filesystem::temp_directory_path() / ("pm_pdf_bench_" + std::to_string(::getpid()) + ".pdf");
    std::ofstream f(path, std::ios::binary);
    if (r)
      f.write(reinterpret_cast<const char*>(r->bytes.data()), static_cast<std::streamsize>(r->bytes.size()));
  }
  ~ExportedPage() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};

const std::filesystem::path& exported_page_file() {
  static const ExportedPage page;
  return page.path;
}

void BM_Render300_OurRenderer(benchmark::State& state) {
  const Document doc = text_and_image_page();
  PageRenderer r = page_renderer_new();
  ComposeCache cache;
  for (auto _ : state) {
    auto pm = render_page_pixmap(r, doc, cache, 0, 300.0 / 72.0, false, {});
    benchmark::DoNotOptimize(pm);
  }
  state.counters["workers"] = r.threads;
}
BENCHMARK(BM_Render300_OurRenderer)->Unit(benchmark::kMillisecond)->UseRealTime();

bool have_program(const char* name) {
  return std::system(("command -v " + std::string(name) + " > /dev/null 2>&1").c_str()) == 0;
}

// Runs a renderer on the exported page each iteration; the PPM it writes goes
// to a temporary file.
void run_program(benchmark::State& state, const char* program, const std::string& args_before_file,
                 const std::string& args_after_file) {
  if (!have_program(program)) {
    state.SkipWithError(
        (std::string(program) + " is not installed (mutool: Debian package mupdf-tools)").c_str());
    return;
  }
  const std::filesystem::path& pdf = exported_page_file();
  const auto out = std::filesystem::temp_directory_path() / ("pm_pdf_bench_" + std::to_string(::getpid()));
  const std::string cmd = std::string(program) + " " + args_before_file + " '" + out.string() + "' '" +
                          pdf.string() + "' " + args_after_file + " > /dev/null 2>&1";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError((std::string(program) + " failed").c_str());
      return;
    }
  std::error_code ec;
  std::filesystem::remove(out, ec);
}

void BM_Render300_Pdftoppm(benchmark::State& state) {
  // pdftoppm [options] file root: the root comes after the file.
  if (!have_program("pdftoppm")) {
    state.SkipWithError("pdftoppm is not installed");
    return;
  }
  const std::filesystem::path& pdf = exported_page_file();
  const auto root =
      std::filesystem::temp_directory_path() / ("pm_pdf_bench_ppm_" + std::to_string(::getpid()));
  const std::string cmd =
      "pdftoppm -r 300 -singlefile '" + pdf.string() + "' '" + root.string() + "' > /dev/null 2>&1";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError("pdftoppm failed");
      return;
    }
  std::error_code ec;
  std::filesystem::remove(root.string() + ".ppm", ec);
}
BENCHMARK(BM_Render300_Pdftoppm)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Render300_Mutool(benchmark::State& state) {
  run_program(state, "mutool", "draw -q -r 300 -F pnm -o", "1");
}
BENCHMARK(BM_Render300_Mutool)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
