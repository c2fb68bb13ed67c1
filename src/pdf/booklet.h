#pragma once
// Imposition shared by the booklet and the folded notebook: which document
// pages a printed sheet side carries, and one page drawn into its slot.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/export.h"
#include "pdf/writer.h"

namespace pm::pdf {

// The document pages (0-based) of one sheet side; none is a blank slot.
struct SheetSide {
  std::optional<std::size_t> left;
  std::optional<std::size_t> right;
  friend bool operator==(const SheetSide&, const SheetSide&) = default;
};

// The sheet sides of a booklet of n pages, in printing order.
std::vector<SheetSide> booklet_sides(std::size_t n, BookletType type);

// Draws document page `page_index` clipped to itself, against the fold at
// `fold_x` (its right edge there when `left_of_fold`, else its left edge),
// centred vertically in the slot that starts at `top` and is `slot_height`
// high. Sets `ctx.pageBox` to the page.
void draw_page_in_slot(PdfExportContext& ctx, PageSurface& surface, std::size_t page_index, double fold_x,
                       bool left_of_fold, double top, double slot_height);

// The folded notebook of n pages: strips = ⌈n / 4⌉ (at least 1); strip k
// shows its front pair on the front and its back pair on the back.
struct FoldedStrip {
  SheetSide front;
  SheetSide back;
};
std::vector<FoldedStrip> folded_imposition(std::size_t n);

// The writer, drawing options and context of an imposed export (booklet,
// folded notebook): PDF 1.7, streams compressed, sheets of one size whose
// sides the caller draws.
class ImposedExport {
 public:
  ImposedExport(const Document& doc, ComposeCache& cache, std::string_view creator,
                const std::optional<std::string>& title, float sheet_width, float sheet_height);
  ImposedExport(const ImposedExport&) = delete;
  ImposedExport& operator=(const ImposedExport&) = delete;

  PdfExportOptions& drawing() { return drawing_; }
  // Composes every story, then draws `sides` sheet sides in order;
  // `draw_side(i, ctx, surface)` may run on a worker with a context of its own.
  void draw(std::size_t sides,
            const std::function<void(std::size_t, PdfExportContext&, PageSurface&)>& draw_side);
  // Refuses placed PDFs newer than the file, finishes it (CMYK blending when
  // the document blends in CMYK) and reports `pages` pages.
  PdfResult<ExportedPdf> finish(std::size_t pages);

 private:
  const Document& doc_;
  PdfDocument writer_;
  PdfExportOptions drawing_;
  PdfExportContext ctx_;
  PageSettings page_;
};

}  // namespace pm::pdf
