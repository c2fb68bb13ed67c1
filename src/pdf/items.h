#pragma once
// One page item, with everything it holds, drawn onto a PDF page.

#include <optional>
#include <string>

#include "doc/item.h"
#include "geom/transform.h"
#include "pdf/export.h"
#include "pdf/writer.h"

namespace pm::pdf {

// `transform` maps the item's parent space to spread coordinates; the page
// label is given for parent-page items (page-number markers).
void pdf_draw_item(PdfExportContext& ctx, PageSurface& surface, const Item& item, const Affine& transform,
                   const std::optional<std::string>& page_label);
void pdf_draw_item_body(PdfExportContext& ctx, PageSurface& surface, const Item& item,
                        const Affine& transform, const std::optional<std::string>& page_label);
// The fill paint of the item for a bounding box in item space, or none.
std::optional<Paint> pdf_fill_paint(const PdfExportContext& ctx, const Item& item, const Rect& bounds);

}  // namespace pm::pdf
