#include "color/convert.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace pm {

Rgb3 color_to_srgb(const Color& c) {
  if (const Gray* g = std::get_if<Gray>(&c)) return {1 - g->k, 1 - g->k, 1 - g->k};
  Shared<ColorEngine> e = color_engine();
  if (const Rgb* rgb = std::get_if<Rgb>(&c)) return e->rgb_to_srgb(rgb->r, rgb->g, rgb->b);
  const Cmyk& k = std::get<Cmyk>(c);
  return e->cmyk_to_srgb(k.c, k.m, k.y, k.k);
}

Cmyk4 color_to_cmyk(const Color& c) {
  if (const Cmyk* k = std::get_if<Cmyk>(&c)) return {k->c, k->m, k->y, k->k};
  if (const Gray* g = std::get_if<Gray>(&c)) return {0, 0, 0, g->k};
  const Rgb& rgb = std::get<Rgb>(c);
  return srgb_to_cmyk(rgb.r, rgb.g, rgb.b, *color_engine());
}

Cmyk4 srgb_to_cmyk(float r, float g, float b, const ColorEngine& engine) {
  return engine.srgb_to_cmyk(r, g, b);
}

Lab3 color_to_lab(const ColorEngine& engine, const Color& c) {
  if (const Rgb* rgb = std::get_if<Rgb>(&c)) return engine.rgb_to_lab(rgb->r, rgb->g, rgb->b);
  if (const Cmyk* k = std::get_if<Cmyk>(&c)) return engine.cmyk_to_lab(k->c, k->m, k->y, k->k);
  const float v = 1 - std::get<Gray>(c).k;
  return engine.srgb_to_lab(v, v, v);
}

std::string color_to_hex(const Color& c) {
  static constexpr char kDigits[] = "0123456789abcdef";
  Rgb3 rgb = color_to_srgb(c);
  std::string out = "#";
  for (float v : rgb) {
    float scaled = std::round(v * 255.0f);
    const int byte = std::isnan(scaled) ? 0 : static_cast<int>(std::clamp(scaled, 0.0f, 255.0f));
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
  return out;
}

}  // namespace pm
