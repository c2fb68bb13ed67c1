// The page list of an export, its page boxes and the printer's marks.

#include <gtest/gtest.h>

#include "export_fixtures.h"
#include "pdf/export_p.h"
#include "recording_surface.h"

namespace pm::pdf::test {
namespace {

std::vector<std::size_t> indices(std::initializer_list<std::size_t> l) { return l; }

TEST(PageRanges, ParseAndTheirMessages) {
  struct Case {
    std::string_view text;
    std::vector<std::size_t> pages;  // when it parses
    std::string error;               // otherwise
  };
  const Case cases[] = {
      {"all", {0, 1, 2, 3, 4}, ""},
      {" ALL ", {0, 1, 2, 3, 4}, ""},
      {"2", {1}, ""},
      {"1-3,5", {0, 1, 2, 4}, ""},
      {"4, 1-2 ,2", {3, 0, 1}, ""},  // order kept, repetitions dropped
      {"3-1", {2, 1, 0}, ""},
      {"1-3,x", {}, "bad page range `1-3,x`"},
      {"", {}, "bad page range ``"},
      {"0", {}, "bad page range `0`"},
      {"1,,2", {}, "bad page range `1,,2`"},
      {"1-", {}, "bad page range `1-`"},
      {"2-3-4", {}, "bad page range `2-3-4`"},
      {"99999999999999999999999", {}, "bad page range `99999999999999999999999`"},
      {"6", {}, "page 6 does not exist"},
      {"2-9,x", {}, "bad page range `2-9,x`"},  // malformed text wins over a missing page
      {"2-9", {}, "page 9 does not exist"},
  };
  for (const Case& c : cases) {
    auto r = parse_pdf_pages(c.text, 5);
    if (c.error.empty()) {
      ASSERT_TRUE(r.has_value()) << c.text << ": " << r.error().message();
      EXPECT_EQ(*r, c.pages) << c.text;
    } else {
      ASSERT_FALSE(r.has_value()) << c.text;
      EXPECT_EQ(r.error().message(), c.error) << c.text;
    }
  }
}

TEST(ExportPages, SelectionErrorsComeFirst) {
  const Document doc = pages_document(3);
  PdfExportOptions o;
  o.pages = std::vector<std::size_t>{};
  EXPECT_EQ(prepare_export_pages(doc, o).error().message(), "nothing to export (no pages selected)");
  o.pages = indices({0, 7, 9});
  EXPECT_EQ(prepare_export_pages(doc, o).error().message(), "page 8 does not exist");
  EXPECT_TRUE(export_page_list(doc, o).empty());
}

TEST(ExportPages, OrderRepetitionAndSpreads) {
  // Facing pages: spread 0 holds page 1 alone, spread 1 pages 2 and 3.
  const Document doc = pages_document(3, 200, 300, true);
  PdfExportOptions o;
  o.pages = indices({2, 0});
  auto pages = prepare_export_pages(doc, o);
  ASSERT_TRUE(pages.has_value());
  ASSERT_EQ(pages->size(), 2u);
  EXPECT_EQ((*pages)[0].label, "3");
  EXPECT_EQ((*pages)[0].spread, 1u);
  EXPECT_EQ((*pages)[1].label, "1");

  o.pages = indices({0, 0});
  EXPECT_EQ(prepare_export_pages(doc, o)->size(), 2u);
  o.spreads = true;
  EXPECT_EQ(prepare_export_pages(doc, o)->size(), 1u);

  o.pages = indices({2, 1, 0});
  pages = prepare_export_pages(doc, o);
  ASSERT_EQ(pages->size(), 2u);
  EXPECT_EQ((*pages)[0].label, "2\u20133");
  EXPECT_EQ((*pages)[0].trim, (Rect{0, 0, 400, 300}));
  EXPECT_EQ(export_page_list(doc, o), indices({1, 0}));
}

TEST(ExportPages, BleedOnAFacingSpreadUsesTheOutsideEdges) {
  Document doc = pages_document(3, 200, 300, true);
  doc.settings.bleed = {3, 4, 5, 9};  // top, bottom, inside, outside
  PdfExportOptions o;
  o.bleed = true;
  o.spreads = true;
  auto pages = prepare_export_pages(doc, o);
  ASSERT_EQ(pages->size(), 2u);
  // The single right-hand first page: inside on the left, outside on the right.
  const Rect first_trim = (*pages)[0].trim;
  EXPECT_EQ((*pages)[0].bleed, (Rect{first_trim.x0 - 5, -3, first_trim.x1 + 9, 304}));
  EXPECT_EQ((*pages)[1].bleed, (Rect{-9, -3, 409, 304}));
  EXPECT_EQ((*pages)[1].media, (*pages)[1].bleed);

  o.spreads = false;
  pages = prepare_export_pages(doc, o);
  EXPECT_EQ((*pages)[1].bleed, (Rect{-9, -3, 205, 304}));   // left page
  EXPECT_EQ((*pages)[2].bleed, (Rect{195, -3, 409, 304}));  // right page
  o.bleed = false;
  pages = prepare_export_pages(doc, o);
  EXPECT_EQ((*pages)[1].bleed, (*pages)[1].trim);
}

TEST(ExportPages, MarksMakeRoomBeyondTheTrim) {
  Document doc = pages_document(1);
  doc.settings.bleed = {9, 9, 9, 9};
  PdfExportOptions o;
  o.marks.crop = true;
  auto pages = prepare_export_pages(doc, o);
  EXPECT_EQ((*pages)[0].media, (Rect{-30, -30, 230, 330}));
  o.bleed = true;
  pages = prepare_export_pages(doc, o);
  EXPECT_EQ((*pages)[0].media, (Rect{-33, -33, 233, 333}));
  o.marks.offset = -5;  // counts as 0
  o.bleed = false;
  EXPECT_EQ(prepare_export_pages(doc, o)->front().media, (Rect{-24, -24, 224, 324}));
}

TEST(ExportPages, BoxesAreRelativeToTheMediaBox) {
  ExportPage page;
  page.trim = {0, 0, 200, 300};
  page.bleed = {-9, -9, 209, 309};
  page.media = {-33, -33, 233, 333};
  auto s = export_page_settings(page);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->width, 266);
  EXPECT_EQ(s->height, 366);
  EXPECT_EQ(s->trim_box, (Rect{33, 33, 233, 333}));
  EXPECT_EQ(s->bleed_box, (Rect{24, 24, 242, 342}));

  page.trim = {10, 0, 5, 300};  // reversed: left out, the page stays
  page.media = page.bleed = {0, 0, 0.25, 0.5};
  s = export_page_settings(page);
  ASSERT_TRUE(s.has_value());
  EXPECT_FALSE(s->trim_box.has_value());
  EXPECT_EQ(s->width, 1);  // raised to a point
  page.media = {0, 0, 1e300, 10};
  EXPECT_FALSE(export_page_settings(page).has_value());
}

// The segments of the marks path, as (x0, y0, x1, y1) with the trim at the origin.
std::vector<std::array<float, 4>> segments(const Path& p, float ox, float oy) {
  std::vector<std::array<float, 4>> out;
  for (std::size_t i = 0; i + 1 < p.points.size(); i += 2)
    out.push_back(
        {p.points[i][0] - ox, p.points[i][1] - oy, p.points[i + 1][0] - ox, p.points[i + 1][1] - oy});
  return out;
}

struct MarksRun {
  std::vector<Op> draws;
};

MarksRun draw_marks(const Document& doc, const PdfExportOptions& o) {
  auto pages = prepare_export_pages(doc, o);
  EXPECT_TRUE(pages.has_value());
  PdfExportContext ctx;
  ctx.document = &doc;
  ctx.options = &o;
  RecordingSurface s;
  draw_printer_marks(ctx, s, pages->front(), "", std::nullopt);
  return {s.draws()};
}

TEST(PrinterMarks, CropMarksStartAtTheOffset) {
  const Document doc = pages_document(1);
  PdfExportOptions o;
  o.marks.crop = true;
  const MarksRun run = draw_marks(doc, o);
  ASSERT_EQ(run.draws.size(), 1u);
  const Op& op = run.draws[0];
  EXPECT_FALSE(op.fill.has_value());
  ASSERT_TRUE(op.stroke.has_value());
  EXPECT_EQ(paint_text(*op.stroke), "cmyk(255,255,255,255)");
  EXPECT_FLOAT_EQ(op.style.width, 0.25f);
  EXPECT_EQ(op.style.miter_limit, 4);
  EXPECT_EQ(op.style.cap, LineCap::Butt);
  const auto segs = segments(op.path, 0, 0);
  ASSERT_EQ(segs.size(), 8u);
  // Top-left corner: horizontal then vertical.
  EXPECT_EQ(segs[0], (std::array<float, 4>{-6, 0, -24, 0}));
  EXPECT_EQ(segs[1], (std::array<float, 4>{0, -6, 0, -24}));
  // Bottom-right corner.
  EXPECT_EQ(segs[6], (std::array<float, 4>{206, 300, 224, 300}));
  EXPECT_EQ(segs[7], (std::array<float, 4>{200, 306, 200, 324}));
}

TEST(PrinterMarks, BleedMarksNeedABleed) {
  Document doc = pages_document(1);
  doc.settings.bleed = {9, 9, 9, 9};
  PdfExportOptions o;
  o.marks.bleed = true;
  o.marks.weight = 0;
  EXPECT_TRUE(draw_marks(doc, o).draws.empty());  // bleed option off
  o.bleed = true;
  const MarksRun run = draw_marks(doc, o);
  ASSERT_EQ(run.draws.size(), 1u);
  EXPECT_FLOAT_EQ(run.draws[0].style.width, 0.05f);
  const auto segs = segments(run.draws[0].path, 0, 0);
  ASSERT_EQ(segs.size(), 8u);
  // On the bleed edge, from d = 9 to 18 away from the trim corner.
  EXPECT_EQ(segs[0], (std::array<float, 4>{-9, -9, -18, -9}));
  EXPECT_EQ(segs[1], (std::array<float, 4>{-9, -9, -9, -18}));

  o.marks.crop = true;
  const auto both = segments(draw_marks(doc, o).draws[0].path, 0, 0);
  ASSERT_EQ(both.size(), 16u);
  EXPECT_EQ(both[0], (std::array<float, 4>{-9, 0, -27, 0}));

  doc.settings.bleed = {0, 0, 0, 0};
  o.marks.crop = false;
  EXPECT_TRUE(draw_marks(doc, o).draws.empty());
}

TEST(PrinterMarks, PdfARegistrationIsRgbBlack) {
  const Document doc = pages_document(1);
  PdfExportOptions o;
  o.marks.crop = true;
  auto pages = prepare_export_pages(doc, o);
  PdfExportContext ctx;
  ctx.document = &doc;
  ctx.options = &o;
  ctx.cmykToRgb = true;
  RecordingSurface s;
  draw_printer_marks(ctx, s, pages->front(), "", std::nullopt);
  ASSERT_EQ(s.draws().size(), 1u);
  EXPECT_EQ(paint_text(*s.draws()[0].stroke).substr(0, 4), "rgb(");
}

TEST(PrinterMarks, DateOfThePageInformation) {
  struct Case {
    std::int64_t seconds;
    std::string text;
  };
  const Case cases[] = {
      {0, "1970-01-01 00:00"},
      {1797527400, "2026-12-17 17:10"},
      {-1, "1969-12-31 23:59"},
      {951782400, "2000-02-29 00:00"},
      {-62167219200 - 86400, "0000-01-01 00:00"},    // clamped to year 0
      {253402300800 + 1000000, "9999-12-31 23:59"},  // clamped to year 9999
  };
  for (const Case& c : cases) EXPECT_EQ(format_utc_minutes(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace pm::pdf::test
