#pragma once
// Placed PDF files: page counts, sizes and boxes, natural sizes of placed
// graphics, optional-content layers and copies with some of them off.
// Every routine answers "absent" instead of failing. The files are read in
// the decoding helper (images/decoder.h), once per content.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/shared.h"
#include "images/bytes.h"

namespace pm {

using PdfBytes = std::vector<std::uint8_t>;

std::optional<std::uint32_t> pdf_page_count(ByteView bytes);
// The visible box (crop ∩ media) in points, rotation applied; the A4 size
// for a visible box of no size.
std::optional<std::pair<double, double>> pdf_page_size(ByteView bytes, std::uint32_t page);

struct PdfBox {
  double x = 0, y = 0, width = 0, height = 0;  // from the visible box's top-left, y down
  friend bool operator==(const PdfBox&, const PdfBox&) = default;
};
// Kind "art", "trim", "bleed", "media"; anything else is the visible box.
std::optional<PdfBox> pdf_page_box(ByteView bytes, std::uint32_t page, std::string_view kind);

// PDF page 0 in points, SVG size × 0.75, or raster pixels.
std::optional<std::pair<std::uint32_t, std::uint32_t>> graphic_natural_size(ByteView bytes);

// One page as PNG bytes with its longer side at `size` pixels, the named
// layers switched off.
std::optional<PdfBytes> pdf_page_png(ByteView bytes, std::uint32_t page, std::uint32_t size,
                                     const std::vector<std::string>& hidden_layers);

// (name, shown by default) of each optional-content group, in the catalog's
// order; empty when the bytes are no PDF or have no layers.
std::vector<std::pair<std::string, bool>> pdf_layers(ByteView bytes);

// The file followed by one incremental update whose catalog switches the
// named layers off and every other layer on.
std::optional<PdfBytes> pdf_hide_layers(ByteView bytes, const std::vector<std::string>& names);

// Process-wide copies, so that the same buffer and names give the very same
// buffer again (at most 65 entries). The source itself when filtering fails.
Shared<PdfBytes> pdf_hide_layers_cached(const Shared<PdfBytes>& source,
                                        const std::vector<std::string>& names);

}  // namespace pm
