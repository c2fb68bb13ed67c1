// The export pipeline: errors and warnings, document information, pages
// drawn on workers, the structure tree, outline and links, the book export,
// and a sample document checked by PDF judges.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <sstream>

#include "compose/chain.h"
#include "compose/compose_cache.h"
#include "doc/edit/doc_frames.h"
#include "doc/text/story_ops.h"
#include "export_fixtures.h"
#include "images/pdf.h"
#include "images/raster.h"
#include "pdf/export_p.h"
#include "pdf/finish.h"
#include "pdf/outline.h"
#include "pdf_file_fixture.h"
#include "sample_document.h"
#include "support/test_output.h"

namespace pm::pdf::test {
namespace {

PdfExportOptions fixed_options() {
  PdfExportOptions o;
  o.fixedTime = 1797527400;  // 2026-12-17 17:10 UTC
  return o;
}

ExportedPdf export_ok(const Document& doc, const PdfExportOptions& o) {
  ComposeCache cache;
  auto r = export_pdf(doc, cache, o);
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message());
  return r ? std::move(*r) : ExportedPdf{};
}

// "Key: value" lines of pdfinfo, or none without the program.
std::optional<std::string> pdfinfo(const Bytes& bytes, std::string_view args = "{}") {
  auto r = run_judge("pdfinfo", args, bytes);
  if (!r) return std::nullopt;
  EXPECT_EQ(r->status, 0) << r->output;
  return r->output;
}

std::string info_value(const std::string& info, const std::string& key) {
  std::smatch m;
  const std::regex re("(^|\n)" + key + ": *([^\n]*)");
  return std::regex_search(info, m, re) ? m[2].str() : std::string("<none>");
}

// A story that runs through frames on each of `pages` pages.
Document threaded_document(std::size_t pages) {
  Document doc = pages_document(pages, 300, 400);
  std::string text;
  for (int i = 0; i < 40; ++i)
    text += "Paragraph " + std::to_string(i) + " of a story that runs over pages.\n";
  Id previous = 0;
  for (std::size_t p = 0; p < pages; ++p) {
    const auto [frame, story] =
        new_text_frame(doc, SpreadList::Doc, p, {20, 20, 280, 380}, doc.layers.front().id,
                       p == 0 ? std::string_view(text) : std::string_view(), para_format_default())
            .value();
    (void)story;
    if (previous) {
      EXPECT_TRUE(thread_frames(doc, previous, frame).has_value());
    }
    previous = frame;
    Item pic = filled_rect(doc, {20, 300, 60, 340}, "Red");
    pic.content = Graphic{};
    pic.altText = "figure " + std::to_string(p);
    put(doc, pic, p);
  }
  return doc;
}

TEST(ExportErrors, MessagesOfEachKind) {
  const std::pair<PdfExportError, std::string> cases[] = {
      {{PdfExportError::NothingToExport{}}, "nothing to export (no pages selected)"},
      {{PdfExportError::PageDoesNotExist{4}}, "page 4 does not exist"},
      {{PdfExportError::BadPageRange{"1-3,x"}}, "bad page range `1-3,x`"},
      {{PdfExportError::Writer{"no room"}}, "PDF writer error: no room"},
  };
  for (const auto& [e, text] : cases) EXPECT_EQ(e.message(), text);

  PdfExportContext ctx;
  ctx.pdfVersion = PdfVersion::V1_6;
  EXPECT_TRUE(check_placed_pdf_versions(ctx).has_value());
  ctx.newerPdfs = {"a.pdf", "b.pdf"};
  EXPECT_EQ(
      check_placed_pdf_versions(ctx).error().message(),
      "PDF writer error: a placed PDF is newer than the PDF 1.6 this export writes (a.pdf, b.pdf): save it "
      "as PDF 1.6 or older and place it again");
}

TEST(ExportWarnings, ListedOnceAndRepeatsDropped) {
  PdfExportContext ctx;
  for (const char* w : {"a", "b", "a", "c", "b"}) add_export_warning(ctx, w);
  add_export_warning_owned(ctx, "c");
  EXPECT_EQ(ctx.warnings, (std::vector<std::string>{"a", "b", "c"}));
  std::vector<std::string> direct{"x", "x", "y", "x", "x"};
  drop_repeated_warnings(direct);
  EXPECT_EQ(direct, (std::vector<std::string>{"x", "y", "x"}));
}

// The export draws a drop shadow as a sharp copy of the outline: one with a
// size (blur or spread) is named, once an export, counting each item once.
TEST(ExportWarnings, DropShadowsDrawnWithoutTheirBlurAreCounted) {
  Document doc = pages_document(2);
  const auto shadowed = [&](std::size_t page, double size) {
    Item item = filled_rect(doc, {20, 20, 80, 80}, "Red");
    item.effects.dropShadow.on = true;
    item.effects.dropShadow.size = size;
    put(doc, item, page);
  };
  shadowed(0, 5);
  shadowed(1, 2);
  shadowed(1, 0);  // sharp as it stands: nothing left out
  const std::string named = "the drop shadow of 2 item(s) is drawn without its blur in PDF";
  for (const char* threads : {"0", "5"}) {
    RenderThreads scope(threads);
    const ExportedPdf pdf = export_ok(doc, fixed_options());
    EXPECT_EQ(std::count(pdf.warnings.begin(), pdf.warnings.end(), named), 1) << threads;
  }
  // Once however many pages show the item: here both pages of a spread.
  Document wide = pages_document(3, 200, 300, true);
  Item across = filled_rect(wide, {150, 20, 250, 80}, "Red");
  across.effects.dropShadow.on = true;
  put(wide, across, 1);
  const ExportedPdf pages = export_ok(wide, fixed_options());
  EXPECT_EQ(std::count(pages.warnings.begin(), pages.warnings.end(),
                       "the drop shadow of 1 item(s) is drawn without its blur in PDF"),
            1)
      << ::testing::PrintToString(pages.warnings);

  Document sharp = pages_document(1);
  Item item = filled_rect(sharp, {20, 20, 80, 80}, "Red");
  item.effects.dropShadow.on = true;
  item.effects.dropShadow.size = 0;
  put(sharp, item);
  EXPECT_TRUE(export_ok(sharp, fixed_options()).warnings.empty());
}

// A dashed stroke whose pattern is empty is dashed in the file, with the
// canvas's default dash, beside one with its own pattern; one whose period
// is too short to see beside the stroke's weight (which would stall
// readers: 0.0005 0.0005 on 12 points took poppler 11-15 s a page) is
// written solid.
TEST(ExportPdf, DashedStrokesWriteTheirDashArray) {
  Document doc = pages_document(1);
  const std::pair<double, std::vector<double>> cases[] = {
      {2, {}},          {2, {5, 1}}, {2, {1e-9, 1e-9}}, {2, {0.04, 0.04}}, {12, {0.0005, 0.0005}},
      {12, {0.5, 0.5}}, {12, {1, 1}}};
  for (const auto& [weight, pattern] : cases) {
    Item line =
        new_item(issue_id(doc), doc.layers.front().id, Shape::GraphicLine, line_path({20, 50}, {180, 50}));
    line.stroke = default_stroke();
    line.stroke.weight = weight;
    line.stroke.type = StrokeDashed{pattern};
    put(doc, line);
  }
  const ExportedPdf pdf = export_ok(doc, fixed_options());
  expect_qpdf_check_passes(pdf.bytes);
  const auto qdf = run_judge("qpdf", "--qdf --object-streams=disable {} -", pdf.bytes);
  if (!qdf) GTEST_SKIP() << "qpdf is not installed";
  ASSERT_EQ(qdf->status, 0) << qdf->output;
  // The operands of each "d" operator that sets a dash.
  std::vector<std::vector<double>> dashes;
  const std::regex op(R"(\[([^\]]*)\]\s+[-0-9.]+\s+d\b)");
  for (auto it = std::sregex_iterator(qdf->output.begin(), qdf->output.end(), op);
       it != std::sregex_iterator(); ++it) {
    std::istringstream in((*it)[1].str());
    std::vector<double> lengths;
    for (double v; in >> v;) lengths.push_back(v);
    if (!lengths.empty()) dashes.push_back(lengths);
  }
  EXPECT_EQ(dashes, (std::vector<std::vector<double>>{{6, 4}, {5, 1}, {1, 1}}));
}

TEST(ExportWarnings, PagesJoinAsOneWalkInPageOrder) {
  PdfExportContext into;
  std::vector<PdfExportContext> pages(3);
  pages[0].warnings = {"w1"};
  pages[0].structure = {PdfExportContext::StoryMarker{7}, PdfExportContext::FigureEntry{"f", {0, 1}}};
  pages[0].paragraphContent[{7, 0}] = {{0, 0}};
  pages[1].warnings = {"w2", "w1"};
  pages[1].newerPdfs = {"new.pdf"};
  pages[1].structure = {PdfExportContext::StoryMarker{8}, PdfExportContext::StoryMarker{7}};
  pages[1].paragraphContent[{7, 0}] = {{1, 0}};
  pages[1].paragraphContent[{7, 1}] = {{1, 1}};
  pages[2].newerPdfs = {"new.pdf"};
  pages[2].structure = {PdfExportContext::StoryMarker{8}};
  merge_page_contexts(into, pages);
  EXPECT_EQ(into.warnings, (std::vector<std::string>{"w1", "w2"}));
  EXPECT_EQ(into.newerPdfs, (std::vector<std::string>{"new.pdf"}));
  ASSERT_EQ(into.structure.size(), 3u);
  EXPECT_EQ(std::get<PdfExportContext::StoryMarker>(into.structure[0]).story, 7u);
  EXPECT_TRUE(std::holds_alternative<PdfExportContext::FigureEntry>(into.structure[1]));
  EXPECT_EQ(std::get<PdfExportContext::StoryMarker>(into.structure[2]).story, 8u);
  EXPECT_EQ(into.paragraphContent[(std::pair<Id, std::size_t>{7, 0})],
            (std::vector<MarkedContentRef>{{0, 0}, {1, 0}}));
}

TEST(ExportPdf, SelectionErrorsAndEmptyDocuments) {
  const Document doc = pages_document(2);
  ComposeCache cache;
  PdfExportOptions o = fixed_options();
  o.pages = std::vector<std::size_t>{};
  EXPECT_EQ(export_pdf(doc, cache, o).error().message(), "nothing to export (no pages selected)");
  o.pages = std::vector<std::size_t>{0, 2};
  EXPECT_EQ(export_pdf(doc, cache, o).error().message(), "page 3 does not exist");
  Document empty = doc;
  empty.spreads.clear();
  EXPECT_EQ(export_pdf(empty, cache, fixed_options()).error().message(),
            "nothing to export (no pages selected)");
  Document huge = pages_document(1, 1e39, 100);
  EXPECT_EQ(export_pdf(huge, cache, fixed_options()).error().message(),
            "nothing to export (no pages selected)");
}

TEST(ExportPdf, DocumentInformation) {
  Document doc = pages_document(1);
  doc.title = "Own title";
  struct Case {
    std::optional<std::string> title;
    std::string shown;
  };
  const Case cases[] = {{std::nullopt, "Own title"}, {"Given", "Given"}, {"", "<none>"}};
  for (const Case& c : cases) {
    PdfExportOptions o = fixed_options();
    o.title = c.title;
    o.author = "Ada";
    const ExportedPdf pdf = export_ok(doc, o);
    EXPECT_EQ(pdf.pages, 1u);
    const auto info = pdfinfo(pdf.bytes);
    if (!info) GTEST_SKIP() << "pdfinfo is not installed";
    EXPECT_EQ(info_value(*info, "Title"), c.shown);
    EXPECT_EQ(info_value(*info, "Author"), "Ada");
    EXPECT_EQ(info_value(*info, "Creator"), "Pressmere");
    EXPECT_EQ(info_value(*info, "Producer"), "Pressmere");
    EXPECT_EQ(info_value(*info, "PDF version"), "1.7");
    EXPECT_NE(info_value(*info, "CreationDate").find("2026"), std::string::npos);
  }
}

TEST(ExportPdf, MarksAtOffsetSixPutTheMediaBoxThirtyPointsPastTheTrim) {
  const Document doc = pages_document(1, 200, 300);
  PdfExportOptions o = fixed_options();
  o.title = "Proof";
  o.marks.crop = o.marks.bleed = o.marks.pageInfo = true;
  const ExportedPdf pdf = export_ok(doc, o);
  const auto info = pdfinfo(pdf.bytes, "-box {}");
  if (!info) GTEST_SKIP() << "pdfinfo is not installed";
  EXPECT_EQ(info_value(*info, "MediaBox"), "0.00     0.00   260.00   360.00");
  EXPECT_EQ(info_value(*info, "TrimBox"), "30.00    30.00   230.00   330.00");
  EXPECT_EQ(info_value(*info, "BleedBox"), "30.00    30.00   230.00   330.00");
  const auto text = run_judge("pdftotext", "-raw {} -", pdf.bytes);
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->output.find("Proof Page 1 2026-12-17 17:10 UTC"), std::string::npos) << text->output;
}

TEST(ExportPdf, StandardsSetVersionAndWarnings) {
  const Document doc = pages_document(1);
  PdfExportOptions o = fixed_options();
  o.standard = PdfStandard::PdfA2b;
  const ExportedPdf a = export_ok(doc, o);
  EXPECT_EQ(
      a.warnings,
      (std::vector<std::string>{
          "PDF/A: CMYK colours were converted to RGB (no CMYK output intent profile is available yet)"}));
  o.standard = PdfStandard::PdfX4;
  const ExportedPdf x = export_ok(doc, o);
  EXPECT_EQ(text_of(x.bytes).substr(0, 8), "%PDF-1.6");
  EXPECT_NE(text_of(x.bytes).find("/OutputIntents"), std::string::npos);
  for (const std::string& w : x.warnings) EXPECT_EQ(w.rfind("PDF/X-4: ", 0), 0u) << w;
}

// Black of the K plate stays black when PDF/A turns CMYK into RGB: through
// the profile it came out a dark grey.
TEST(ExportPdf, PdfA2bBlackIsDrawnBlackByViewers) {
  Document doc = pages_document(1);
  put(doc, filled_rect(doc, {20, 20, 180, 120}, "[Black]"));
  PdfExportOptions o = fixed_options();
  o.standard = PdfStandard::PdfA2b;
  const ExportedPdf pdf = export_ok(doc, o);
  const std::string out = (pm::test::kept_output_folder("pdf") / "pdfa-black").string();
  struct Viewer {
    const char* program;
    std::string args;
  };
  for (const Viewer& v : {Viewer{"pdftoppm", "-r 36 -png -singlefile {} '" + out + "'"},
                          Viewer{"mutool", "draw -q -r 36 -o '" + out + ".png' {} 1"}}) {
    SCOPED_TRACE(v.program);
    std::filesystem::remove(out + ".png");
    const auto run = run_judge(v.program, v.args, pdf.bytes);
    if (!run) {
      std::cerr << v.program << " is not installed: not checked\n";
      continue;
    }
    ASSERT_EQ(run->status, 0) << run->output;
    std::ifstream in(out + ".png", std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto page =
        decode_raster_image(ByteView(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
    ASSERT_TRUE(page);
    ASSERT_EQ(page->width, 100u);
    const std::size_t at = (35 * std::size_t{page->width} + 50) * 4;
    EXPECT_EQ(page->pixels[at], 0);
    EXPECT_EQ(page->pixels[at + 1], 0);
    EXPECT_EQ(page->pixels[at + 2], 0);
  }
}

TEST(ExportPdf, PdfX4OfCmykAndRgbContentHasNoMessage) {
  Document doc = pages_document(1);
  put(doc, filled_rect(doc, {20, 20, 180, 120}, "[Black]"));
  PdfExportOptions o = fixed_options();
  o.standard = PdfStandard::PdfX4;
  const ExportedPdf cmyk = export_ok(doc, o);
  EXPECT_TRUE(cmyk.warnings.empty()) << cmyk.warnings.front();
  EXPECT_NE(text_of(cmyk.bytes).find("pdfxid:GTS_PDFXVersion>PDF/X-4<"), std::string::npos);
  if (const auto check = qpdf_check(cmyk.bytes)) {
    EXPECT_EQ(check->status, 0) << check->output;
  }
  // RGB is written as ICC-based sRGB, which PDF/X-4 allows.
  put(doc, filled_rect(doc, {20, 140, 180, 240}, "Red"));
  const ExportedPdf rgb = export_ok(doc, o);
  EXPECT_TRUE(rgb.warnings.empty()) << rgb.warnings.front();
  EXPECT_TRUE(check_pdfx4(rgb.bytes).empty()) << check_pdfx4(rgb.bytes).front();
  EXPECT_NE(text_of(rgb.bytes).find("/DefaultRGB"), std::string::npos);
}

TEST(ExportPdf, FormFieldsAreLeftOutOfPdfX4) {
  Document doc = pages_document(1);
  Item field = filled_rect(doc, {20, 20, 180, 40}, "Grey");
  field.formField = FormField{};
  field.formField->name = "Name";
  put(doc, field);
  PdfExportOptions o = fixed_options();
  const ExportedPdf plain = export_ok(doc, o);
  EXPECT_NE(text_of(plain.bytes).find("/AcroForm"), std::string::npos);
  EXPECT_TRUE(plain.warnings.empty());
  o.standard = PdfStandard::PdfX4;
  const ExportedPdf x = export_ok(doc, o);
  EXPECT_EQ(text_of(x.bytes).find("/AcroForm"), std::string::npos);
  EXPECT_NE(text_of(x.bytes).find("/OutputIntents"), std::string::npos);
  ASSERT_FALSE(x.warnings.empty());
  EXPECT_EQ(x.warnings.front(), "PDF/X-4: form fields and media were left out");
  if (const auto check = qpdf_check(plain.bytes)) {
    EXPECT_EQ(check->status, 0) << check->output;
  }
}

TEST(ExportPdf, BytesAloneAreTheSameBytes) {
  const Document doc = pages_document(2);
  PdfExportOptions o = fixed_options();
  o.standard = PdfStandard::PdfA2b;  // has a warning
  ComposeCache cache;
  const ExportedPdf full = export_ok(doc, o);
  auto bytes = export_pdf_bytes(doc, cache, o);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*bytes, full.bytes);
  o.pages = std::vector<std::size_t>{5};
  EXPECT_EQ(export_pdf_bytes(doc, cache, o).error().message(), "page 6 does not exist");
}

// qpdf's JSON of the file's objects; empty without qpdf.
std::string structure_json(const Bytes& bytes) {
  auto r = run_judge("qpdf", "--json --json-key=qpdf {}", bytes);
  return r ? r->output : std::string();
}

// One export on the calling thread alone and one on five workers.
std::pair<ExportedPdf, ExportedPdf> one_and_many_threads(const Document& doc, const PdfExportOptions& o) {
  std::pair<ExportedPdf, ExportedPdf> out;
  {
    RenderThreads threads("0");
    out.first = export_ok(doc, o);
  }
  {
    RenderThreads threads("5");
    out.second = export_ok(doc, o);
  }
  return out;
}

PdfExportOptions tagged_with_marks() {
  PdfExportOptions o = fixed_options();
  o.tagged = true;
  o.marks.crop = o.marks.pageInfo = true;
  return o;
}

TEST(ExportPdf, WorkersGiveTheSamePagesTextAndStructure) {
  const Document doc = threaded_document(6);
  const auto [one, many] = one_and_many_threads(doc, tagged_with_marks());
  EXPECT_EQ(one.pages, 6u);
  EXPECT_EQ(many.pages, 6u);
  EXPECT_EQ(one.warnings, many.warnings);
  const auto text_one = run_judge("pdftotext", "-raw {} -", one.bytes);
  const auto text_many = run_judge("pdftotext", "-raw {} -", many.bytes);
  if (!text_one || !text_many) GTEST_SKIP() << "pdftotext is not installed";
  EXPECT_EQ(text_one->output, text_many->output);
  EXPECT_NE(text_many->output.find("Paragraph 39"), std::string::npos);
  // The same structure elements in the same order (object numbers aside).
  const std::regex kinds("\"/S\": \"/(Document|P|Figure|H[1-6])\"");
  const auto kinds_of = [&](const Bytes& b) {
    std::string json = structure_json(b), out;
    for (std::sregex_iterator it(json.begin(), json.end(), kinds), e; it != e; ++it)
      out += (*it)[1].str() + " ";
    return out;
  };
  EXPECT_EQ(kinds_of(one.bytes), kinds_of(many.bytes));
  if (const auto check = qpdf_check(many.bytes)) {
    EXPECT_EQ(check->status, 0) << check->output;
  }
}

// A document of one story a page: the workers count every spread's pages
// once each, not once for every story they compose, and every page is
// found where it lies (facing pages: the first spread holds one).
TEST(ExportPdf, ManyStoriesCountTheSpreadsOncePerThread) {
  constexpr std::size_t kPages = 120;
  Document doc = pages_document(kPages, 200, 300, true);
  for (std::size_t s = 0; s < doc.spreads.size(); ++s)
    for (std::size_t p = 0; p < doc.spreads[s]->pages.size(); ++p) {
      const double x = doc.spreads[s]->pages[p].x;
      ASSERT_TRUE(new_text_frame(doc, SpreadList::Doc, s, {x + 20, 20, x + 180, 80}, std::nullopt,
                                 "Page " + std::to_string(s) + "." + std::to_string(p), ParaFormat{}));
    }
  std::size_t page = 0;
  for (std::size_t s = 0; s < doc.spreads.size(); ++s)
    for (std::size_t p = 0; p < doc.spreads[s]->pages.size(); ++p, ++page) {
      const auto pos = find_page(doc, page);
      ASSERT_TRUE(pos.has_value()) << page;
      EXPECT_EQ(pos->spread, s) << page;
      EXPECT_EQ(pos->indexInSpread, p) << page;
    }
  EXPECT_FALSE(find_page(doc, kPages).has_value());

  const RenderThreads threads("4");
  ComposeCache cache;
  const std::uint64_t before = spread_first_pages_count();
  auto exported = export_pdf(doc, cache, PdfExportOptions{});
  ASSERT_TRUE(exported.has_value()) << exported.error().message();
  EXPECT_LE(spread_first_pages_count() - before, 12u);
}

// Byte for byte the same file: fonts and images are numbered in the order
// pages draw them, whichever worker made them first.
TEST(ExportPdf, WorkersWriteTheSameBytesAsOneThread) {
  // An image of its own on every page, so that workers make them in any order.
  Document doc = threaded_document(6);
  for (std::size_t p = 0; p < 6; ++p)
    add_graphic_frame(doc, {160, 300, 200, 340},
                      add_asset(doc, "ramp.png", "image/png", sample_png(), {{64, 64}}), 64, 64, "", p);
  const auto [one, many] = one_and_many_threads(doc, tagged_with_marks());
  EXPECT_TRUE(one.bytes == many.bytes) << "sizes " << one.bytes.size() << " and " << many.bytes.size();
}

TEST(ExportPdf, TaggedExportHasHeadingsParagraphsAndFigures) {
  Document doc = pages_document(2, 300, 400);
  ParaFormat title = para_format_default();
  title.style = "Title";
  styles_mut(doc).exportTags["p:Title"] = ExportTag{"h1", ""};
  const auto [frame, story] =
      new_text_frame(doc, SpreadList::Doc, 0, {20, 20, 280, 200}, doc.layers.front().id,
                     "  A heading\nA paragraph of body text.", para_format_default())
          .value();
  (void)frame;
  story_by_id_mut(doc, story)->paras.mut()[0] = title;
  Item pic = filled_rect(doc, {20, 220, 120, 320}, "Red");
  pic.content = Graphic{};
  pic.altText = "Red square";
  put(doc, pic, 1);
  PdfExportOptions o = fixed_options();
  o.tagged = true;
  const ExportedPdf pdf = export_ok(doc, o);
  const std::string json = structure_json(pdf.bytes);
  if (json.empty()) GTEST_SKIP() << "qpdf is not installed";
  for (const char* needle : {"\"/S\": \"/H1\"", "\"/S\": \"/P\"", "\"/S\": \"/Figure\"",
                             "\"/StructTreeRoot\"", "\"/T\": \"u:A heading\"", "\"/Alt\": \"u:Red square\""})
    EXPECT_NE(json.find(needle), std::string::npos) << needle;
  if (const auto check = qpdf_check(pdf.bytes)) {
    EXPECT_EQ(check->status, 0) << check->output;
  }
}

TEST(ExportPdf, AStoryOverTwoPagesEntersTheTreeOnce) {
  const Document doc = threaded_document(3);
  PdfExportOptions o = fixed_options();
  o.tagged = true;
  o.pages = std::vector<std::size_t>{1, 0, 2};  // its second frame is drawn first
  const ExportedPdf pdf = export_ok(doc, o);
  const std::string json = structure_json(pdf.bytes);
  if (json.empty()) GTEST_SKIP() << "qpdf is not installed";
  std::size_t paragraphs = 0;
  for (std::size_t at = json.find("\"/S\": \"/P\""); at != std::string::npos;
       at = json.find("\"/S\": \"/P\"", at + 1))
    ++paragraphs;
  // Each paragraph once, however many pages its frames are drawn on.
  EXPECT_GT(paragraphs, 0u);
  EXPECT_LE(paragraphs, 40u);
}

TEST(Outline, BookmarksPointAtTheFirstPdfPageShowingTheirPage) {
  Document doc = pages_document(4, 200, 300, true);  // spreads: [1], [2, 3], [4]
  doc.bookmarks = {
      Bookmark{"One", 0, {}},
      Bookmark{"Three", 2, {Bookmark{"Two", 1, {}}, Bookmark{"Four", 3, {Bookmark{"Deep", 2, {}}}}}},
      Bookmark{"Nowhere", 17, {}}};
  PdfExportOptions o;
  o.pages = std::vector<std::size_t>{2, 1, 2};
  auto pages = prepare_export_pages(doc, o).value();
  auto outline = build_outline(doc, pages);
  ASSERT_TRUE(outline.has_value());
  ASSERT_EQ(outline->size(), 1u);  // page 1 and page 17 are not exported
  EXPECT_EQ((*outline)[0].title, "Three");
  EXPECT_EQ((*outline)[0].page, 0u);
  ASSERT_EQ((*outline)[0].children.size(), 1u);
  EXPECT_EQ((*outline)[0].children[0].title, "Two");
  EXPECT_EQ((*outline)[0].children[0].page, 1u);

  o.spreads = true;
  pages = prepare_export_pages(doc, o).value();
  outline = build_outline(doc, pages);
  ASSERT_EQ(outline->size(), 1u);
  EXPECT_EQ((*outline)[0].children[0].page, 0u);  // page 2 shares the spread of page 3

  doc.bookmarks.clear();
  EXPECT_FALSE(build_outline(doc, pages).has_value());
}

TEST(Links, ItemsAndTextBecomeAnnotationsOfTheirPage) {
  Document doc = pages_document(2, 200, 300);
  const Id box = put(doc, filled_rect(doc, {10, 20, 60, 70}, "Red"), 1);
  const auto [frame, story] =
      new_text_frame(doc, SpreadList::Doc, 0, {20, 20, 180, 280}, doc.layers.front().id,
                     "Read the manual online.", para_format_default())
          .value();
  (void)frame;
  doc.hyperlinks = {
      Hyperlink{1, "site", HyperlinkSourceText{story, 9, 15}, DestUrl{"https://example.org/manual"}},
      Hyperlink{2, "mail", HyperlinkSourceItem{box}, DestEmail{"ada@example.org"}},
      Hyperlink{3, "back", HyperlinkSourceItem{box}, DestPage{PageIndex{0}}},
      Hyperlink{4, "gone", HyperlinkSourceItem{box}, DestPage{PageIndex{9}}},
      Hyperlink{5, "none", HyperlinkSourceItem{box}, DestUrl{""}},
  };
  PdfExportOptions o;
  o.marks.crop = true;  // the media box starts 30 points before the trim
  const auto pages = prepare_export_pages(doc, o).value();
  ComposeCache cache;
  const auto first = add_links(doc, cache, pages, 0);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(std::get<std::string>(first[0].target), "https://example.org/manual");
  const Rect r = first[0].rect;
  EXPECT_GT(r.x0, 50);  // after "Read the " on the first line, in page coordinates
  EXPECT_LT(r.x1, 180 + 30);
  EXPECT_GT(r.y0, 30 + 20 - 1);
  EXPECT_LT(r.y1, 30 + 60);

  const auto second = add_links(doc, cache, pages, 1);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(std::get<std::string>(second[0].target), "mailto:ada@example.org");
  EXPECT_EQ(second[0].rect, (Rect{40, 50, 90, 100}));
  EXPECT_EQ(std::get<LinkAnnotation::PageTarget>(second[1].target).page, 0u);
  EXPECT_TRUE(add_links(doc, cache, pages, 2).empty());
}

// Older documents may hold any address: only http, https and mailto become
// actions, percent-encoded, and each one left out is named in a warning.
TEST(HyperlinkExport, UnsafeAddressesAreLeftOutWithAWarning) {
  Document doc = pages_document(1, 200, 300);
  const Id box = put(doc, filled_rect(doc, {10, 20, 60, 70}, "Red"), 0);
  doc.hyperlinks = {
      Hyperlink{1, "script", HyperlinkSourceItem{box}, DestUrl{"javascript:alert(1)"}},
      Hyperlink{2, "file", HyperlinkSourceItem{box}, DestUrl{"FILE:///etc/passwd"}},
      Hyperlink{3, "unc", HyperlinkSourceItem{box}, DestUrl{"\\\\host\\share"}},
      Hyperlink{4, "caf\u00e9", HyperlinkSourceItem{box}, DestUrl{"https://example.org/caf\u00e9 au lait"}},
  };
  const auto pages = prepare_export_pages(doc, PdfExportOptions{}).value();
  ComposeCache cache;
  const auto links = add_links(doc, cache, pages, 0);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(std::get<std::string>(links[0].target), "https://example.org/caf%C3%A9%20au%20lait");
  const ExportedPdf pdf = export_ok(doc, fixed_options());
  for (const char* name : {"script", "file", "unc"})
    EXPECT_NE(std::find(pdf.warnings.begin(), pdf.warnings.end(),
                        "hyperlink `" + std::string(name) +
                            "` left out: only http, https and mailto addresses are exported"),
              pdf.warnings.end())
        << name;
  const std::string text(pdf.bytes.begin(), pdf.bytes.end());
  EXPECT_EQ(text.find("javascript"), std::string::npos);
  EXPECT_EQ(text.find("passwd"), std::string::npos);
}

TEST(BookExport, JoinsTheDocumentsPages) {
  const ExportedPdf a = export_ok(pages_document(2, 200, 300), fixed_options());
  const ExportedPdf b = export_ok(pages_document(1, 400, 300), fixed_options());
  auto joined = export_book_pdf({{a.bytes, {{200, 300}, {200, 300}}}, {b.bytes, {{400, 300}}}}, "Book");
  ASSERT_TRUE(joined.has_value()) << joined.error().message();
  if (const auto info = pdfinfo(*joined)) {
    EXPECT_EQ(info_value(*info, "Pages"), "3");
    EXPECT_EQ(info_value(*info, "Title"), "Book");
  }
  if (const auto check = qpdf_check(*joined)) {
    EXPECT_EQ(check->status, 0) << check->output;
  }

  EXPECT_EQ(export_book_pdf({{a.bytes, {}}}, std::nullopt).error().message(),
            "nothing to export (no pages selected)");
  EXPECT_EQ(export_book_pdf({}, std::nullopt).error().message(), "nothing to export (no pages selected)");
  EXPECT_EQ(export_book_pdf({{a.bytes, {{INFINITY, 300}}}}, std::nullopt).error().message(),
            "nothing to export (no pages selected)");
  auto broken = export_book_pdf({{Bytes{'n', 'o'}, {{200, 300}}}}, std::nullopt);
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error().message().rfind("PDF writer error: ", 0), 0u);
}

// One page per listed size, at least a point each way; no page at all is
// the empty-export message.
TEST(JoinPdfs, OnePagePerListedSizeInOrder) {
  const ExportedPdf a = export_ok(pages_document(1, 200, 300), fixed_options());
  const ExportedPdf b = export_ok(pages_document(1, 400, 300), fixed_options());
  auto joined = join_pdfs({{a.bytes, {{200, 300}}}, {b.bytes, {{400, 300}}}, {a.bytes, {{0.25f, 300}}}});
  ASSERT_TRUE(joined.has_value()) << joined.error().message();
  EXPECT_EQ(pdf_page_count(*joined), 3u);
  const auto tiny = pdf_page_size(*joined, 2);
  ASSERT_TRUE(tiny);
  EXPECT_EQ(tiny->first, 1);
  if (const auto check = qpdf_check(*joined)) {
    EXPECT_EQ(check->status, 0) << check->output;
  }
  EXPECT_EQ(join_pdfs({}).error().message(), "nothing to export (no pages selected)");
  EXPECT_EQ(join_pdfs({{a.bytes, {}}, {b.bytes, {}}}).error().message(),
            "nothing to export (no pages selected)");
}

// A sample page with everything the export draws, checked by the judges and
// rendered to test-output/pdf/pdf-sample.png beside the test program for a
// person to look at.
TEST(ExportPdf, SampleDocumentPassesTheJudges) {
  Document placed_doc = pages_document(1, 200, 300);
  put(placed_doc, filled_rect(placed_doc, {20, 20, 180, 140}, "Green"));
  put(placed_doc, filled_rect(placed_doc, {20, 160, 180, 280}, "Blue"));
  const ExportedPdf placed = export_ok(placed_doc, fixed_options());
  Document doc = sample_document(placed.bytes);
  PdfExportOptions o = fixed_options();
  o.tagged = true;
  const ExportedPdf pdf = export_ok(doc, o);
  const auto check = qpdf_check(pdf.bytes);
  if (!check) GTEST_SKIP() << "qpdf is not installed";
  EXPECT_EQ(check->status, 0) << check->output;
  EXPECT_NE(check->output.find("No syntax or stream encoding errors found"), std::string::npos)
      << check->output;

  const auto fonts = run_judge("pdffonts", "{}", pdf.bytes);
  ASSERT_TRUE(fonts.has_value());
  // name, type, encoding, emb, sub, uni, object, generation
  const std::regex row("([A-Z]{6}\\+[^ ]+) +.*? (yes|no) +(yes|no) +(yes|no) +[0-9]+ +[0-9]+");
  std::size_t faces = 0;
  for (std::sregex_iterator it(fonts->output.begin(), fonts->output.end(), row), end; it != end; ++it) {
    ++faces;
    EXPECT_EQ((*it)[2], "yes") << (*it)[0];
    EXPECT_EQ((*it)[3], "yes") << (*it)[0];
    EXPECT_EQ((*it)[4], "yes") << (*it)[0];
  }
  EXPECT_GE(faces, 2u) << fonts->output;
  EXPECT_EQ(fonts->output.find(" no "), std::string::npos) << fonts->output;

  const auto text = run_judge("pdftotext", "{} -", pdf.bytes);
  ASSERT_TRUE(text.has_value());
  std::string flat;
  for (char c : text->output) flat += (c == '\n' ? ' ' : c);
  const std::size_t h = flat.find(kSampleHeading);
  const std::size_t b0 = flat.find("The first paragraph of the body");
  const std::size_t b1 = flat.find("with a short remark about paper.");
  EXPECT_NE(h, std::string::npos) << text->output;
  EXPECT_NE(b0, std::string::npos) << text->output;
  EXPECT_NE(b1, std::string::npos) << text->output;
  EXPECT_LT(h, b0);
  EXPECT_LT(b0, b1);

  // The page as poppler draws it, against a golden that was looked at.
  // PM_UPDATE_GOLDEN=1 rewrites it after a deliberate change.
  const std::filesystem::path out = pm::test::kept_output_folder("pdf") / "pdf-sample";
  const auto png = run_judge("pdftoppm", "-r 50 -png -singlefile {} '" + out.string() + "'", pdf.bytes);
  ASSERT_TRUE(png.has_value());
  ASSERT_EQ(png->status, 0) << png->output;
  const char* const golden_path = "tests/pdf/golden/sample_page.png";
  if (const char* update = std::getenv("PM_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    std::filesystem::copy_file(out.string() + ".png", golden_path,
                               std::filesystem::copy_options::overwrite_existing);
    GTEST_SKIP() << "golden rewritten";
  }
  if (!std::filesystem::exists(golden_path))
    GTEST_SKIP() << "run from the repository root to find " << golden_path;
  const auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decode_raster_image(ByteView(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  };
  const auto page = read(out.string() + ".png");
  const auto golden = read(golden_path);
  ASSERT_TRUE(page && golden);
  ASSERT_EQ(page->width, golden->width);
  ASSERT_EQ(page->height, golden->height);
  // Anti-aliasing may move a little between library versions: a few stray
  // pixels are allowed, nothing a reader would notice.
  std::size_t off = 0;
  for (std::size_t i = 0; i < std::size_t{page->width} * page->height; ++i) {
    int worst = 0;
    for (int c = 0; c < 4; ++c)
      worst = std::max(worst, std::abs(int{page->pixels[i * 4 + c]} - int{golden->pixels[i * 4 + c]}));
    off += worst > 24;
  }
  EXPECT_LT(off, std::size_t{page->width} * page->height / 500) << off << " pixels differ";
}

// ---- PDF/X-4: no device RGB left -----------------------------------------------------

std::string base64_decode(std::string_view in) {
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : in) {
    int v = c >= 'A' && c <= 'Z'   ? c - 'A'
            : c >= 'a' && c <= 'z' ? c - 'a' + 26
            : c >= '0' && c <= '9' ? c - '0' + 52
            : c == '+'             ? 62
            : c == '/'             ? 63
                                   : -1;
    if (v < 0) continue;
    bits = (bits << 6) | std::uint32_t(v);
    if ((count += 6) >= 8) {
      count -= 8;
      out += char((bits >> count) & 0xFF);
    }
  }
  return out;
}

// The file's objects as qpdf reads them (its newest versions), with stream
// data decoded, and the places where device RGB is used with no ICC space
// standing for it.
class QpdfObjects {
 public:
  static std::optional<QpdfObjects> read(const Bytes& pdf) {
    const auto r = run_judge(
        "qpdf", "--json=2 --json-key=qpdf --json-stream-data=inline --decode-level=generalized {} -", pdf);
    if (!r) return std::nullopt;
    auto v = json::parse(r->output);
    EXPECT_TRUE(v.has_value()) << r->output.substr(0, 300);
    if (!v) return std::nullopt;
    QpdfObjects q;
    q.all_ = (*v)["qpdf"].as_array().at(1);
    return q;
  }

  // The object a reference string names, or the value itself.
  const json::Value& resolve(const json::Value& v) const {
    if (v.is_string() && v.as_string().ends_with(" 0 R")) {
      if (const json::Value* o = all_.find("obj:" + v.as_string())) {
        if (const json::Value* value = o->find("value")) return *value;
        if (const json::Value* stream = o->find("stream")) return *stream->find("dict");
      }
      return null_;
    }
    return v;
  }
  const json::Value* key(const json::Value& dict, std::string_view k) const {
    const json::Value& d = resolve(dict);
    if (!d.is_object()) return nullptr;
    const json::Value* v = d.find(k);
    return v ? &resolve(*v) : nullptr;
  }
  std::string data(const json::Value& ref) const {
    const json::Value* o = ref.is_string() ? all_.find("obj:" + ref.as_string()) : nullptr;
    const json::Value* stream = o ? o->find("stream") : nullptr;
    const json::Value* d = stream ? stream->find("data") : nullptr;
    return d && d->is_string() ? base64_decode(d->as_string()) : std::string();
  }
  const json::Value& trailer() const { return *all_.find("trailer")->find("value"); }

  // Every use of device RGB not stood for by an ICC-based space.
  std::vector<std::string> device_rgb() const {
    std::vector<std::string> found;
    for (const auto& [name, o] : all_.as_object()) {
      if (const json::Value* value = o.find("value")) walk(name, *value, found);
      const json::Value* stream = o.find("stream");
      if (!stream) continue;
      const json::Value& dict = *stream->find("dict");
      walk(name, dict, found);
      const json::Value* type = dict.find("/Subtype");
      if (type && type->is_string() && type->as_string() == "/Form")
        check_content(name, data(json::Value(name.substr(4))), dict, found);
    }
    for (const auto& [name, o] : all_.as_object()) {
      const json::Value* value = o.find("value");
      const json::Value* type = value ? value->find("/Type") : nullptr;
      if (!type || !type->is_string() || type->as_string() != "/Page") continue;
      std::string content;
      const json::Value* contents = value->find("/Contents");
      if (contents && contents->is_array())
        for (const json::Value& c : contents->as_array()) content += data(c) + "\n";
      else if (contents)
        content = data(*contents);
      check_content(name, content, *value, found);
    }
    return found;
  }

 private:
  bool is_rgb(const json::Value& space) const {
    const json::Value& cs = resolve(space);
    if (cs.is_string()) return cs.as_string() == "/DeviceRGB" || cs.as_string() == "/RGB";
    if (!cs.is_array() || cs.as_array().size() < 2) return false;
    const auto& a = cs.as_array();
    const std::string family = a[0].is_string() ? a[0].as_string() : "";
    if (family == "/Indexed" || family == "/I") return is_rgb(a[1]);
    if (family == "/Separation" && a.size() > 2) return is_rgb(a[2]);
    return false;
  }
  bool is_srgb_icc(const json::Value& space) const {
    const json::Value& cs = resolve(space);
    if (!cs.is_array() || cs.as_array().size() != 2 || !cs.as_array()[0].is_string() ||
        cs.as_array()[0].as_string() != "/ICCBased")
      return false;
    const json::Value* n = key(cs.as_array()[1], "/N");
    return n && n->is_integer() && n->as_u64() == 3;
  }
  void walk(const std::string& where, const json::Value& v, std::vector<std::string>& found) const {
    if (v.is_array()) {
      if (is_rgb(v)) found.push_back(where + ": a colour space over device RGB");
      for (const json::Value& item : v.as_array()) walk(where, item, found);
      return;
    }
    if (!v.is_object()) return;
    for (const char* k : {"/ColorSpace", "/CS"}) {
      const json::Value* cs = v.find(k);
      if (cs && !resolve(*cs).is_object() && is_rgb(*cs)) found.push_back(where + ": " + k + " device RGB");
    }
    for (const auto& [k, item] : v.as_object()) walk(where, item, found);
  }
  void check_content(const std::string& where, const std::string& content, const json::Value& dict,
                     std::vector<std::string>& found) const {
    bool rgb = false;
    std::size_t at = 0;
    while (at < content.size()) {
      const std::size_t end = content.find_first_of(" \n\r\t", at);
      const std::string_view token =
          std::string_view(content).substr(at, end == std::string::npos ? std::string::npos : end - at);
      rgb = rgb || token == "rg" || token == "RG";
      if (token == "/DeviceRGB") found.push_back(where + ": device RGB named in its content");
      if (end == std::string::npos) break;
      at = end + 1;
    }
    if (!rgb) return;
    const json::Value* res = key(dict, "/Resources");
    const json::Value* spaces = res ? key(*res, "/ColorSpace") : nullptr;
    const json::Value* def = spaces ? key(*spaces, "/DefaultRGB") : nullptr;
    if (!def || !is_srgb_icc(*def)) found.push_back(where + ": rg or RG without a DefaultRGB ICC space");
  }

  json::Value all_;
  json::Value null_;
};

// The sample page as PDF/X-4, with a placed page that is itself a PDF/X-4
// file of ours: every RGB colour, image and gradient is ICC-based sRGB, the
// output intent and the identification are there, and the colours are the
// ones a plain export shows.
TEST(ExportPdf, PdfX4OfTheSampleDocumentHasNoDeviceRgb) {
  Document placed_doc = pages_document(1, 200, 300);
  put(placed_doc, filled_rect(placed_doc, {20, 20, 180, 140}, "Green"));
  put(placed_doc, filled_rect(placed_doc, {20, 160, 180, 280}, "Blue"));
  PdfExportOptions o = fixed_options();
  o.standard = PdfStandard::PdfX4;
  const ExportedPdf placed = export_ok(placed_doc, o);
  EXPECT_TRUE(placed.warnings.empty()) << placed.warnings.front();
  const Document doc = sample_document(placed.bytes);
  const ExportedPdf pdf = export_ok(doc, o);
  EXPECT_TRUE(pdf.warnings.empty()) << pdf.warnings.front();
  // The whole check, colour scan included, on the finished file.
  EXPECT_TRUE(check_pdfx4(pdf.bytes).empty()) << check_pdfx4(pdf.bytes).front();

  const auto objects = QpdfObjects::read(pdf.bytes);
  if (!objects) GTEST_SKIP() << "qpdf is not installed";
  const std::vector<std::string> rgb = objects->device_rgb();
  EXPECT_TRUE(rgb.empty()) << rgb.size() << " uses, first " << rgb.front();
  // The same look at a plain export finds the device RGB it is meant to.
  const auto plain = QpdfObjects::read(export_ok(doc, fixed_options()).bytes);
  ASSERT_TRUE(plain.has_value());
  const std::vector<std::string> plain_rgb = plain->device_rgb();
  for (const char* what : {"rg or RG without", "/ColorSpace device RGB"})
    EXPECT_TRUE(std::any_of(plain_rgb.begin(), plain_rgb.end(), [&](const std::string& f) {
      return f.find(what) != std::string::npos;
    })) << what;
  // The RGB image (the ramp) and the SVG drawing's content are there to be
  // checked at all.
  EXPECT_NE(text_of(pdf.bytes).find("/Subtype/Image"), std::string::npos);

  const json::Value& root = objects->resolve(*objects->trailer().find("/Root"));
  const json::Value* intents = objects->key(root, "/OutputIntents");
  ASSERT_TRUE(intents && intents->is_array() && intents->as_array().size() == 1);
  const json::Value& intent = objects->resolve(intents->as_array()[0]);
  EXPECT_EQ(intent.find("/S")->as_string(), "/GTS_PDFX");
  EXPECT_EQ(objects->key(*intent.find("/DestOutputProfile"), "/N")->as_u64(), 4u);

  const json::Value& info = objects->resolve(*objects->trailer().find("/Info"));
  EXPECT_EQ(info.find("/Trapped")->as_string(), "/False");
  EXPECT_NE(info.find("/GTS_PDFXVersion"), nullptr);
  EXPECT_NE(info.find("/ModDate"), nullptr);
  const std::string xmp = objects->data(*root.find("/Metadata"));
  for (const char* field : {"<xmp:CreateDate>", "<xmp:ModifyDate>", "<xmpMM:DocumentID>uuid:",
                            "<xmpMM:VersionID>", "<pdf:Trapped>False<", "pdfxid:GTS_PDFXVersion>PDF/X-4<"})
    EXPECT_NE(xmp.find(field), std::string::npos) << field << "\n" << xmp;

  if (const auto check = qpdf_check(pdf.bytes)) {
    EXPECT_EQ(check->status, 0) << check->output;
  }
}

// A placed page that draws device RGB with no default space of its own
// cannot be made PDF/X-4: the export fails with the list rather than label
// a file that breaks the standard.
TEST(ExportPdf, PdfX4RefusesAPlacedPageDrawingDeviceRgb) {
  Document placed_doc = pages_document(1, 200, 300);
  put(placed_doc, filled_rect(placed_doc, {20, 20, 180, 140}, "Green"));
  const ExportedPdf placed = export_ok(placed_doc, fixed_options());
  Document doc = pages_document(2);
  const Id asset = add_asset(doc, "placed.pdf", "application/pdf", placed.bytes);
  add_graphic_frame(doc, {20, 20, 220, 320}, asset, 200, 300, "", 0);
  add_graphic_frame(doc, {20, 20, 220, 320}, asset, 200, 300, "", 1);
  PdfExportOptions o = fixed_options();
  o.standard = PdfStandard::PdfX4;
  ComposeCache cache;
  const auto refused = export_pdf(doc, cache, o);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(
      refused.error().message(),
      "PDF writer error: the file would break the PDF/X-4 rules: placed.pdf: RGB fills or strokes on pages "
      "1, 2: under a CMYK output intent RGB needs an ICC profile");
  // Without the standard the same page is placed as it is.
  EXPECT_TRUE(export_pdf(doc, cache, fixed_options()).has_value());
}

// A frame and a graphic sized 1e30 points (an EPS's bounding box can say
// so): every number written stays within what readers accept.
TEST(ExportPdf, NumbersStayInTheRangeReadersAccept) {
  Document doc = pages_document(1);
  put(doc, filled_rect(doc, {-1e30, 10, 1e30, 1e30}, "Red"));
  add_graphic_frame(doc, {20, 20, 120, 120},
                    add_asset(doc, "ramp.png", "image/png", sample_png(), {{64, 64}}), 1e30, 1e30);
  PdfExportOptions o = fixed_options();
  o.compressStreams = false;
  const ExportedPdf pdf = export_ok(doc, o);
  const std::string file = text_of(pdf.bytes);
  // The page's content: no literal of 11 digits or more before any point.
  const std::size_t start = file.find("stream\n1 0 0 -1 0 300 cm");
  ASSERT_NE(start, std::string::npos);
  const std::string content = file.substr(start, file.find("endstream", start) - start);
  EXPECT_FALSE(std::regex_search(content, std::regex("(^|[^0-9.])[0-9]{11,}"))) << content;
  EXPECT_NE(content.find("2147483520"), std::string::npos) << content;
  const auto check = qpdf_check(pdf.bytes);
  if (!check) GTEST_SKIP() << "qpdf is not installed";
  EXPECT_EQ(check->status, 0) << check->output;
}

TEST(ExportPdf, PageBoxesAreRoundedAndLargePagesGetAUserUnit) {
  PdfExportOptions o = fixed_options();
  o.compressStreams = false;
  // A4 in points: no single-precision traces in the boxes.
  const ExportedPdf a4 = export_ok(pages_document(1, 595.276, 841.89), o);
  const std::string a4_file = text_of(a4.bytes);
  EXPECT_NE(a4_file.find("/MediaBox[0 0 595.276 841.89]/TrimBox[0 0 595.276 841.89]"), std::string::npos)
      << a4_file.substr(a4_file.find("/MediaBox"), 120);
  EXPECT_EQ(a4_file.find("/UserUnit"), std::string::npos);

  // 15552 points across is beyond PDF's 14,400 units: two points a unit.
  Document wide = pages_document(1, 15552, 1000);
  put(wide, filled_rect(wide, {100, 100, 15452, 900}, "Red"));
  Item field = filled_rect(wide, {100, 100, 300, 140}, "Grey");
  field.formField = FormField{};
  field.formField->name = "Name";
  put(wide, field);
  const ExportedPdf big = export_ok(wide, o);
  const std::string file = text_of(big.bytes);
  EXPECT_NE(file.find("/MediaBox[0 0 7776 500]/TrimBox[0 0 7776 500]"), std::string::npos)
      << file.substr(file.find("/MediaBox"), 120);
  EXPECT_NE(file.find("/UserUnit 2"), std::string::npos);
  // The content is drawn at half scale, so it lands where it did.
  EXPECT_NE(file.find("0.5 0 0 -0.5 0 500 cm"), std::string::npos);
  // So is the form field's widget, added after the file was written.
  EXPECT_NE(file.find("/Rect[50 430 150 450]"), std::string::npos);
  if (const auto check = qpdf_check(big.bytes)) {
    EXPECT_EQ(check->status, 0) << check->output;
  }
  const auto info = pdfinfo(big.bytes, "-box {}");
  if (!info) GTEST_SKIP() << "pdfinfo is not installed";
  EXPECT_EQ(info_value(*info, "MediaBox"), "0.00     0.00  7776.00   500.00") << *info;
}

}  // namespace
}  // namespace pm::pdf::test
