// The edition's logo pictures, drawn once on first use: a ring with a
// vertical stroke (the school's mark) and a magenta bar under it, on a
// transparent ground, in a light and a dark colouring.

#include <cmath>

#include "engine/kestrova/templates.h"
#include "images/pixmap.h"

namespace pm {

namespace {

Bytes draw_edition_logo(bool dark) {
  constexpr std::uint32_t kSide = 512;
  const std::array<std::uint8_t, 3> ink =
      dark ? std::array<std::uint8_t, 3>{24, 27, 28} : std::array<std::uint8_t, 3>{244, 240, 246};
  const std::array<std::uint8_t, 3> accent{195, 30, 115};
  Pixmap pixmap;
  pixmap.width = kSide;
  pixmap.height = kSide;
  pixmap.pixels.resize(std::size_t{kSide} * kSide * 4);
  for (std::uint32_t y = 0; y < kSide; ++y)
    for (std::uint32_t x = 0; x < kSide; ++x) {
      const double dx = x + 0.5 - 256, dy = y + 0.5 - 220;
      const double r = std::sqrt(dx * dx + dy * dy);
      // Coverage of the ring (radius 150 to 190) and the stroke, soft-edged.
      const double ring = std::clamp(std::min(r - 150, 190 - r) + 0.5, 0.0, 1.0);
      const double stroke = (std::abs(dx) < 22 && dy > -120 && dy < 120) ? 1.0 : 0.0;
      const double bar = (y >= 440 && y < 472 && x >= 96 && x < 416) ? 1.0 : 0.0;
      const double mark = std::max(ring, stroke);
      const double alpha = std::max(mark, bar);
      if (alpha <= 0) continue;
      const auto& c = bar > 0 ? accent : ink;
      std::uint8_t* px = pixmap.pixels.data() + (std::size_t{y} * kSide + x) * 4;
      const auto a = static_cast<std::uint8_t>(std::lround(alpha * 255));
      for (int i = 0; i < 3; ++i) px[i] = static_cast<std::uint8_t>(std::lround(c[i] * alpha));
      px[3] = a;
    }
  return encode_png(pixmap);
}

}  // namespace

const Bytes& carnet_logo_png() {
  static const Bytes* light = new Bytes(draw_edition_logo(false));
  return *light;
}

const Bytes& edition_dark_logo_png() {
  static const Bytes* dark = new Bytes(draw_edition_logo(true));
  return *dark;
}

}  // namespace pm
