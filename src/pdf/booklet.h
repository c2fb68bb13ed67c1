#pragma once
// Imposition shared by the booklet and the folded notebook: which document
// pages a printed sheet side carries, and one page drawn into its slot.

#include <cstddef>
#include <optional>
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

}  // namespace pm::pdf
