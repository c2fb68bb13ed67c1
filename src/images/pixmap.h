#pragma once
// Placed files as the premultiplied images the rasteriser paints, their
// halved levels, the render worker count, and PNG output of rendered pages.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "images/bytes.h"

namespace pm {

// Premultiplied RGBA (every colour byte ≤ its alpha), rows top to bottom.
struct PaintImage {
  std::uint16_t width = 0;           // 1..65535
  std::uint16_t height = 0;          // 1..65535
  std::vector<std::uint8_t> pixels;  // width × height × 4
  bool mayHaveTransparency = true;
};

// A render result: premultiplied RGBA bytes, 4 a pixel.
struct Pixmap {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Worker threads of a page rasteriser: PRESSMERE_RENDER_THREADS when it is an
// unsigned 16-bit decimal (an optional "+"), else processors − 1, at most 8.
std::uint16_t render_thread_count();
// The same rule over a given variable value (none when unset) and processor
// count (0 when the system does not tell).
std::uint16_t render_thread_count_from(std::optional<std::string_view> variable, unsigned processors);

// A PDF page (at 3000 pixels on its longer side, at most 8 pixels a point),
// an SVG (3000 pixels on its longer side) or a decoded raster image.
std::optional<PaintImage> pixmap_from_image(ByteView bytes, std::uint32_t page);
// One page (from 0) of a PDF with its longer side at `target` pixels, at most
// 8 pixels a point, on a transparent background.
std::optional<PaintImage> pdf_page_pixmap(ByteView bytes, std::uint32_t page, std::uint32_t target);
// Half as wide and high (at least 1), by 2 × 2 box averages.
PaintImage halve_pixmap(const PaintImage& image);

// Un-premultiplied RGBA PNG bytes; empty (and an error logged) on failure.
std::vector<std::uint8_t> encode_png(const Pixmap& pixmap);

}  // namespace pm
