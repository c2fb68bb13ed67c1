#pragma once
// What a graphic frame shows: raster images, placed PDF pages, SVG and the
// media placeholder.

#include "doc/item.h"
#include "pdf/export.h"
#include "pdf/writer.h"

namespace pm::pdf {

// Draws the graphic in the current space (the frame's), clipped by the caller.
void pdf_draw_graphic(PdfExportContext& ctx, PageSurface& surface, const Graphic& graphic);

}  // namespace pm::pdf
