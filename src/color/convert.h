#pragma once
// Conversions of document colours through the process-wide colour engine.

#include <string>

#include "color/cms/engine.h"
#include "color/color.h"

namespace pm {

// Display sRGB, not clamped: grey gives 1 − k; RGB passes unchanged while the
// working RGB space is sRGB; CMYK gives (1 − c)(1 − k) per channel while the
// working CMYK space is uncalibrated; otherwise the engine converts.
Rgb3 color_to_srgb(const Color& c);
// CMYK unchanged, grey as black only, RGB through srgb_to_cmyk.
Cmyk4 color_to_cmyk(const Color& c);
// Display sRGB to the engine's working CMYK.
Cmyk4 srgb_to_cmyk(float r, float g, float b, const ColorEngine& engine);
// CIE L*a*b* (D50) of a colour; grey is taken as its display grey.
Lab3 color_to_lab(const ColorEngine& engine, const Color& c);
// "#rrggbb" in lower case of the display sRGB (× 255, rounded, clamped).
std::string color_to_hex(const Color& c);

}  // namespace pm
