#pragma once
// The stroke of a page item: colour, weight, patterns, dashes with their
// gap colour, alignment, caps, joins and arrowheads.

#include "doc/item.h"
#include "geom/path.h"
#include "pdf/export.h"
#include "pdf/writer.h"

namespace pm::pdf {

// Drawn in the item's space (its full transform already pushed).
void pdf_draw_stroke(PdfExportContext& ctx, PageSurface& surface, const Item& item, const BezPath& outline,
                     const Path& outline_path);

}  // namespace pm::pdf
