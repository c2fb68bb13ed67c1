#pragma once
// What a graphic frame shows: raster images, placed PDF pages, SVG and the
// media placeholder.

#include <optional>

#include "doc/item.h"
#include "images/bytes.h"
#include "pdf/export.h"
#include "pdf/writer.h"

namespace pm::pdf {

// Draws the graphic in the current space (the frame's), clipped by the caller.
void pdf_draw_graphic(PdfExportContext& ctx, PageSurface& surface, const Graphic& graphic);

enum class RasterFormat {
  Unknown,
  Png,
  Jpeg,
  Gif,
  WebP,
  Tiff,
  Dds,
  Bmp,
  Ico,
  Hdr,
  Avif,
  OpenExr,
  Qoi,
  Pnm,
  Farbfeld
};
// The format told by the first bytes.
RasterFormat sniff_raster_format(ByteView bytes);

// A JPEG whose frame has four components (CMYK or YCCK).
bool jpeg_is_cmyk(ByteView bytes);

// A copy with the first "%PDF-1.7" that lies wholly within the first 1024
// bytes made "%PDF-1.6"; none when there is no such header.
std::optional<Bytes> rewrite_pdf_header_17_to_16(ByteView bytes);

}  // namespace pm::pdf
