// Printer spreads: two document pages per sheet side, in saddle-stitch order
// (printed double-sided, stacked and folded) or two consecutive pages.

#include "pdf/booklet.h"

#include <cmath>
#include <utility>

#include "compose/chain.h"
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
  const DocumentPass pass(doc);  // every sheet finds its pages by one count of the spreads
  const std::size_t n = document_page_count(doc);
  if (n == 0) return Err(PdfExportError{PdfExportError::NothingToExport{}});
  // Plain names, not a structured binding: the lambda below uses them, which
  // clang 14 (the fuzz build) does not allow of a binding.
  const std::pair<double, double> page_size = largest_page_size(doc);
  const double page_w = page_size.first, page_h = page_size.second;
  const double space = std::fmax(options.spaceBetween, 0);
  const auto sheet_w = static_cast<float>(2 * page_w + space);
  const auto sheet_h = static_cast<float>(page_h);
  if (!std::isfinite(sheet_w) || !std::isfinite(sheet_h) || !(sheet_w > 0) || !(sheet_h > 0))
    return Err(PdfExportError{PdfExportError::NothingToExport{}});

  ImposedExport out(doc, cache, "Pressmere", options.title, sheet_w, sheet_h);
  out.drawing().spreads = false;
  const std::vector<SheetSide> sides = booklet_sides(n, options.type);
  out.draw(sides.size(), [&](std::size_t i, PdfExportContext& pc, PageSurface& surface) {
    if (sides[i].left) draw_page_in_slot(pc, surface, *sides[i].left, page_w, true, 0, page_h);
    if (sides[i].right) draw_page_in_slot(pc, surface, *sides[i].right, page_w + space, false, 0, page_h);
  });
  return out.finish(sides.size());
}

ImposedExport::ImposedExport(const Document& doc, ComposeCache& cache, std::string_view creator,
                             const std::optional<std::string>& title, float sheet_width, float sheet_height)
    : doc_(doc), writer_(WriterSettings{}) {
  DocInfo info;
  info.creator = std::string(creator);
  info.producer = std::string(creator);
  if (const std::string t = export_title(doc, title); !t.empty()) info.title = t;
  writer_.set_info(info);
  drawing_.title = title;
  drawing_.compressStreams = true;
  ctx_.document = &doc;
  ctx_.composeCache = &cache;
  ctx_.options = &drawing_;
  ctx_.writer = &writer_;
  page_.width = sheet_width;
  page_.height = sheet_height;
}

void ImposedExport::draw(std::size_t sides,
                         const std::function<void(std::size_t, PdfExportContext&, PageSurface&)>& draw_side) {
  std::vector<std::size_t> spreads(doc_.spreads.size());
  for (std::size_t i = 0; i < spreads.size(); ++i) spreads[i] = i;
  compose_stories_ahead(ctx_, spreads);
  auto drawn = draw_pages(
      ctx_, sides, [&](std::size_t) { writer_.start_page(page_); },
      [&](std::size_t i, PdfExportContext& pc) {
        const auto number = static_cast<std::uint32_t>(i);
        draw_side(i, pc, writer_.page_surface(number));
        writer_.finish_page(number);
      });
  merge_page_contexts(ctx_, drawn);
}

PdfResult<ExportedPdf> ImposedExport::finish(std::size_t pages) {
  if (auto checked = check_placed_pdf_versions(ctx_); !checked) return Err(std::move(checked).error());
  auto finished = writer_.finish();
  if (!finished) return Err(writer_error(finished.error()));
  Bytes bytes = std::move(*finished);
  if (doc_.settings.blendSpace == BlendSpace::Cmyk) make_page_groups_cmyk(bytes);
  drop_repeated_warnings(ctx_.warnings);
  ExportedPdf out;
  out.bytes = std::move(bytes);
  out.warnings = std::move(ctx_.warnings);
  out.pages = pages;
  return out;
}

}  // namespace pm::pdf
