// Booklet imposition: sheet order, sheet size, and each page in its slot.

#include "pdf/booklet.h"

#include <gtest/gtest.h>

#include "compose/compose_cache.h"
#include "export_fixtures.h"
#include "pdf_file_fixture.h"
#include "recording_surface.h"

namespace pm::pdf::test {
namespace {

// Sides as 1-based page numbers, 0 for a blank slot.
std::vector<std::pair<int, int>> numbered(const std::vector<SheetSide>& sides) {
  std::vector<std::pair<int, int>> out;
  const auto n = [](const std::optional<std::size_t>& s) { return s ? static_cast<int>(*s) + 1 : 0; };
  for (const SheetSide& s : sides) out.emplace_back(n(s.left), n(s.right));
  return out;
}

TEST(Booklet, SheetOrder) {
  using Sides = std::vector<std::pair<int, int>>;
  struct Case {
    std::size_t pages;
    BookletType type;
    Sides sides;
  };
  const Case cases[] = {
      {8, BookletType::saddleStitch, {{8, 1}, {2, 7}, {6, 3}, {4, 5}}},
      {5, BookletType::saddleStitch, {{0, 1}, {2, 0}, {0, 3}, {4, 5}}},
      {1, BookletType::saddleStitch, {{0, 1}, {0, 0}}},
      {12, BookletType::saddleStitch, {{12, 1}, {2, 11}, {10, 3}, {4, 9}, {8, 5}, {6, 7}}},
      {5, BookletType::twoUpConsecutive, {{1, 2}, {3, 4}, {5, 0}}},
      {4, BookletType::twoUpConsecutive, {{1, 2}, {3, 4}}},
  };
  for (const Case& c : cases) EXPECT_EQ(numbered(booklet_sides(c.pages, c.type)), c.sides) << c.pages;
}

TEST(Booklet, ExportsSheetSidesOfTwoPages) {
  Document doc = pages_document(8, 200, 300);
  ComposeCache cache;
  BookletOptions o;
  o.spaceBetween = -10;  // counts as 0
  auto r = export_booklet_pdf(doc, cache, o);
  ASSERT_TRUE(r.has_value()) << r.error().message();
  EXPECT_EQ(r->pages, 4u);
  EXPECT_TRUE(r->warnings.empty());
  if (const auto info = run_judge("pdfinfo", "-box {}", r->bytes)) {
    EXPECT_TRUE(has_line(info->output, "Pages: +4")) << info->output;
    EXPECT_TRUE(has_line(info->output, "Page size: +400 x 300 pts")) << info->output;
  }
  EXPECT_EQ(text_of(r->bytes).find("/TrimBox"), std::string::npos);
  EXPECT_EQ(text_of(r->bytes).find("/BleedBox"), std::string::npos);
  if (const auto check = qpdf_check(r->bytes)) {
    EXPECT_EQ(check->status, 0) << check->output;
  }

  o.spaceBetween = 20;
  r = export_booklet_pdf(doc, cache, o);
  if (const auto info = run_judge("pdfinfo", "{}", r->bytes)) {
    EXPECT_TRUE(has_line(info->output, "Page size: +420 x 300 pts")) << info->output;
  }

  Document empty = doc;
  empty.spreads.clear();
  EXPECT_EQ(export_booklet_pdf(empty, cache, o).error().message(), "nothing to export (no pages selected)");
  o.spaceBetween = 1e39;
  EXPECT_EQ(export_booklet_pdf(doc, cache, o).error().message(), "nothing to export (no pages selected)");
}

TEST(Booklet, PagesSitAgainstTheFoldCentredAndClippedToThemselves) {
  // A facing spread of a narrow, short left page and a full right page, with
  // an item on the left page that reaches onto the right one.
  Document doc = pages_document(3, 200, 300, true);
  Spread& spread = *spread_make_mut(doc, SpreadList::Doc, 1);
  spread.pages[0].width = 150;
  spread.pages[0].height = 200;
  spread.pages[0].x = spread.pages[1].x - 150;
  const double left_x = spread.pages[0].x;
  const double right_x = spread.pages[1].x;
  put(doc, filled_rect(doc, {left_x + 10, 10, right_x + 50, 60}, "Red"), 1);

  ComposeCache cache;
  PdfExportOptions drawing;
  PdfExportContext ctx;
  ctx.document = &doc;
  ctx.composeCache = &cache;
  ctx.options = &drawing;
  RecordingSurface left;
  draw_page_in_slot(ctx, left, 1, 200, true, 0, 300);
  ASSERT_GE(left.ops.size(), 2u);
  EXPECT_EQ(left.trace()[0], "transform 1 0 0 1 " + num(200 - 150 - left_x) + " 50");
  EXPECT_EQ(left.trace()[1], "clip");
  EXPECT_EQ(ctx.pageBox, (Rect{left_x, 0, left_x + 150, 200}));
  // The clip is the page's own rectangle, so the item's part on the right page is cut away.
  float max_x = -1e9f;
  for (const auto& p : left.ops[1].path.points) max_x = std::max(max_x, p[0]);
  EXPECT_FLOAT_EQ(max_x, static_cast<float>(left_x + 150));
  EXPECT_EQ(left.depth(), 0);

  RecordingSurface right;
  draw_page_in_slot(ctx, right, 2, 210, false, 0, 300);
  EXPECT_EQ(right.trace()[0], "transform 1 0 0 1 " + num(210 - right_x) + " 0");
}

}  // namespace
}  // namespace pm::pdf::test
