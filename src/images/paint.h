#pragma once
// Document colours as the straight 8-bit paints the rasteriser takes, with
// the single-separation and rich-black views; sRGB to CMYK through a cached
// table; the canvas's ink preview of a rendered page.

#include <array>
#include <cstdint>
#include <optional>

#include "color/color.h"
#include "images/pixmap.h"

namespace pm {

// Red, green, blue, alpha in 0..1, straight, each a multiple of 1/255.
using PaintColor = std::array<float, 4>;

// Written by the page renderer at the start of each render, on its thread.
struct RenderSwitches {
  std::optional<std::uint8_t> separation;  // ink 0 cyan .. 3 black; larger counts as 3
  bool richBlack = false;
};
RenderSwitches& render_switches();  // this thread's

PaintColor paint_color(const Color& color, float opacity);
Cmyk4 srgb_to_cmyk_cached(float r, float g, float b);
// Over white, optionally one ink's grey, pixels over `limit` total ink
// marked red; the result is opaque.
void apply_separation_preview(Pixmap& pixmap, bool showInk, std::uint8_t ink, bool markInkLimit, float limit);

}  // namespace pm
