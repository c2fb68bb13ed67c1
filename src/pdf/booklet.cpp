// Printer spreads: two document pages per sheet side, in saddle-stitch order
// (printed double-sided, stacked and folded) or two consecutive pages.

#include "pdf/booklet.h"

#include <cmath>

#include "doc/document.h"
#include "pdf/export_p.h"
#include "pdf/finish.h"
#include "pdf/spread.h"

namespace pm::pdf {

std::vector<SheetSide> booklet_sides(std::size_t n, BookletType type) {
  std::vector<SheetSide> sides;
  const auto slot = [n](std::size_t i) { return i < n ? std::optional<std::size_t>(i) : std::nullopt; };
  if (type == BookletType::twoUpConsecutive) {
    for (std::size_t i = 0; i < (n + 1) / 2; ++i) sides.push_back({slot(2 * i), slot(2 * i + 1)});
    return sides;
  }
  const std::size_t total = (n + 3) / 4 * 4;
  for (std::size_t i = 0; i < total / 2; ++i) {
    const std::size_t j = total - 1 - i;
    sides.push_back(i % 2 == 0 ? SheetSide{slot(j), slot(i)} : SheetSide{slot(i), slot(j)});
  }
  return sides;
}

void draw_page_in_slot(PdfExportContext& ctx, PageSurface& surface, std::size_t page_index, double fold_x,
                       bool left_of_fold, double top, double slot_height) {
  const auto pos = find_page(*ctx.document, page_index);
  if (!pos) return;
  const Page& page = ctx.document->spreads[pos->spread]->pages[pos->indexInSpread];
  const double x = page.x, w = page.width, h = page.height;
  const double dx = left_of_fold ? fold_x - w - x : fold_x - x;
  surface.push_transform(Affine::translate(dx, top + (slot_height - h) / 2));
  ctx.pageBox = Rect{x, 0, x + w, h};
  if (const auto clip = rect_path_of(ctx.pageBox)) {
    surface.push_clip(*clip, FillRule::NonZero);
    draw_spread_content(ctx, surface, pos->spread);
    surface.pop();
  }
  surface.pop();
}

PdfResult<ExportedPdf> export_booklet_pdf(const Document& doc, ComposeCache& cache,
                                          const BookletOptions& options) {
  const std::size_t n = document_page_count(doc);
  if (n == 0) return Err(PdfExportError{PdfExportError::NothingToExport{}});
  const auto [page_w, page_h] = largest_page_size(doc);
  const double space = std::fmax(options.spaceBetween, 0);
  const auto sheet_w = static_cast<float>(2 * page_w + space);
  const auto sheet_h = static_cast<float>(page_h);
  if (!std::isfinite(sheet_w) || !std::isfinite(sheet_h) || !(sheet_w > 0) || !(sheet_h > 0))
    return Err(PdfExportError{PdfExportError::NothingToExport{}});

  WriterSettings ws;
  PdfDocument writer(ws);
  DocInfo info;
  info.creator = "Pressmere";
  info.producer = "Pressmere";
  if (const std::string title = export_title(doc, options.title); !title.empty()) info.title = title;
  writer.set_info(info);

  PdfExportOptions drawing;
  drawing.title = options.title;
  drawing.spreads = false;
  drawing.compressStreams = true;
  PdfExportContext ctx;
  ctx.document = &doc;
  ctx.composeCache = &cache;
  ctx.options = &drawing;
  ctx.writer = &writer;

  const std::vector<SheetSide> sides = booklet_sides(n, options.type);
  PageSettings ps;
  ps.width = sheet_w;
  ps.height = sheet_h;
  std::vector<std::size_t> spreads(doc.spreads.size());
  for (std::size_t i = 0; i < spreads.size(); ++i) spreads[i] = i;
  compose_stories_ahead(ctx, spreads);
  auto drawn = draw_pages(
      ctx, sides.size(), [&](std::size_t) { writer.start_page(ps); },
      [&](std::size_t i, PdfExportContext& pc) {
        const auto number = static_cast<std::uint32_t>(i);
        PageSurface& surface = writer.page_surface(number);
        if (sides[i].left) draw_page_in_slot(pc, surface, *sides[i].left, page_w, true, 0, page_h);
        if (sides[i].right) draw_page_in_slot(pc, surface, *sides[i].right, page_w + space, false, 0, page_h);
        writer.finish_page(number);
      });
  merge_page_contexts(ctx, drawn);
  if (auto checked = check_placed_pdf_versions(ctx); !checked) return Err(std::move(checked).error());

  auto finished = writer.finish();
  if (!finished) return Err(writer_error(finished.error()));
  Bytes bytes = std::move(*finished);
  if (doc.settings.blendSpace == BlendSpace::Cmyk) make_page_groups_cmyk(bytes);
  drop_repeated_warnings(ctx.warnings);
  ExportedPdf out;
  out.bytes = std::move(bytes);
  out.warnings = std::move(ctx.warnings);
  out.pages = sides.size();
  return out;
}

}  // namespace pm::pdf
