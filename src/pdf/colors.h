#pragma once
// Document colours and swatches as PDF paints, and document paths as PDF
// paths.

#include <optional>
#include <string_view>

#include "color/color.h"
#include "geom/path.h"
#include "pdf/export.h"
#include "pdf/writer.h"

namespace pm::pdf {

// Components clamped to 0..1, × 255, rounded half away from zero. CMYK
// becomes sRGB when `cmyk_to_rgb`; grey g (ink amount) is DeviceGray 1 − g.
PdfColor pdf_color(const Color& c, bool cmyk_to_rgb);
// The swatch at a tint (0..1) as a PDF colour; none when it does not resolve.
std::optional<PdfColor> pdf_swatch_color(const PdfExportContext& ctx, std::string_view swatch, double tint);
// None when the elements give no drawable path.
std::optional<Path> to_pdf_path(const BezPath& elements);

}  // namespace pm::pdf
