#pragma once
// The Color panel: the fill or stroke colour of the selection, edited by
// component sliders (CMYK or RGB), the tint of a named swatch or a click on
// the colour ramp; a Lab read-out; and turning an unnamed colour into a
// listed swatch.

#include <array>
#include <cstdint>
#include <string_view>

#include "color/color.h"

namespace pm {

struct UiApp;

// The ramp's colour at (x', y') in [0, 1]: hues left to right, tints above
// the middle, shades below; channels 0 to 255.
std::array<std::uint8_t, 3> color_ramp_pick(float x, float y);
// HSV to RGB (0 to 1) by the six-sector rule; h a fraction of the circle.
std::array<float, 3> ramp_hsv_to_rgb(float h, float s, float v);
// The four CMYK components the panel shows: a CMYK colour's own, else
// computed from its display sRGB.
std::array<float, 4> color_panel_cmyk(const Color& color);

// The hue strip; a click gives the picked colour to the selection's fill or
// stroke ("fill" or "stroke").
void color_ramp(UiApp& app, std::string_view target);
void show_color_panel(UiApp& app);

}  // namespace pm
