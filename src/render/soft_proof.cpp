#include "render/soft_proof.h"

#include <algorithm>
#include <cmath>

#include "color/cms/engine.h"

namespace pm {

void proof_pixels(Pixmap& pixmap, const ProofLut& lut, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                  std::uint32_t y1) {
  for (std::uint32_t y = y0; y < y1 && y < pixmap.height; ++y)
    for (std::uint32_t x = x0; x < x1 && x < pixmap.width; ++x) {
      std::uint8_t* p = &pixmap.pixels[(std::size_t{y} * pixmap.width + x) * 4];
      const std::uint32_t a = p[3];
      if (a == 0) continue;
      Rgb3 rgb;
      for (int c = 0; c < 3; ++c) {
        const long un = std::clamp<long>(std::lround(p[c] * 255.0 / a), 0, 255);
        rgb[static_cast<std::size_t>(c)] = static_cast<float>(un / 255.0);
      }
      const Rgb3 out = apply_proof_lut(lut, rgb);
      for (int c = 0; c < 3; ++c) {
        const auto v = static_cast<std::uint32_t>(
            std::lround(std::clamp(out[static_cast<std::size_t>(c)], 0.0f, 1.0f) * 255.0f));
        p[c] = static_cast<std::uint8_t>((a * v + 127) / 255);
      }
    }
}

void soft_proof_pixmap(Pixmap& pixmap, const ProofSetup& setup) {
  const Shared<ProofLut> lut = proof_lut(*color_engine(), setup);
  proof_pixels(pixmap, *lut, 0, 0, pixmap.width, pixmap.height);
}

}  // namespace pm
