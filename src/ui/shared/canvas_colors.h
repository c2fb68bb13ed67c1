#pragma once
// Canvas colours are RGBA bytes kept premultiplied (a colour at p % has every
// channel, alpha included, multiplied by p/100); the toolkit blends straight
// colours. This is the one place where the canvas converts between them:
// every canvas colour reaches the painter through `to_imgui`, and every page
// image reaches its texture through `unpremultiply_pixels`.

#include <imgui.h>

#include <cstddef>
#include <cstdint>

#include "ui/app_state.h"

namespace pm {

// A premultiplied canvas colour as the toolkit's straight colour.
ImU32 to_imgui(Rgba8 premultiplied);
// The colour at `fraction` opacity: every channel times the fraction, plus
// 0.5, clamped to 0..255 and truncated.
Rgba8 color_at(Rgba8 c, double fraction);
inline constexpr Rgba8 opaque(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {r, g, b, 255}; }
// Premultiplied RGBA pixels made straight, in place.
void unpremultiply_pixels(std::uint8_t* rgba, std::size_t pixel_count);

}  // namespace pm
