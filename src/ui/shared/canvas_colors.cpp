#include "ui/shared/canvas_colors.h"

#include <algorithm>

namespace pm {

ImU32 to_imgui(Rgba8 c) {
  if (c.a == 0) return IM_COL32(0, 0, 0, 0);
  if (c.a == 255) return IM_COL32(c.r, c.g, c.b, 255);
  auto straight = [&](std::uint8_t v) { return std::uint8_t(std::min(255, (v * 255 + c.a / 2) / c.a)); };
  return IM_COL32(straight(c.r), straight(c.g), straight(c.b), c.a);
}

Rgba8 color_at(Rgba8 c, double fraction) {
  auto scale = [&](std::uint8_t v) { return std::uint8_t(std::clamp(v * fraction + 0.5, 0.0, 255.0)); };
  return {scale(c.r), scale(c.g), scale(c.b), scale(c.a)};
}

void unpremultiply_pixels(std::uint8_t* p, std::size_t pixel_count) {
  for (std::size_t i = 0; i < pixel_count; ++i, p += 4) {
    const unsigned a = p[3];
    if (a == 255 || a == 0) continue;
    for (int k = 0; k < 3; ++k) p[k] = std::uint8_t(std::min(255u, (p[k] * 255u + a / 2) / a));
  }
}

}  // namespace pm
