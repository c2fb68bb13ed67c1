#include "color/gradient.h"

#include <algorithm>
#include <cmath>

#include "color/convert.h"

namespace pm {

namespace {

struct Display {
  Rgb3 rgb;
  float opacity;
};

Display mix(const Display& a, const Display& b, float d) {
  return {{a.rgb[0] + (b.rgb[0] - a.rgb[0]) * d, a.rgb[1] + (b.rgb[1] - a.rgb[1]) * d,
           a.rgb[2] + (b.rgb[2] - a.rgb[2]) * d},
          a.opacity + (b.opacity - a.opacity) * d};
}

Display display(const GradientStop& s) { return {color_to_srgb(s.color), s.opacity}; }

Color as_color(const Rgb3& c) { return Rgb{c[0], c[1], c[2]}; }

}  // namespace

std::pair<Color, float> gradient_color_at(std::span<const GradientStop> stops, float position) {
  if (stops.empty()) return {Rgb{0, 0, 0}, 1.0f};
  if (position <= stops.front().offset)
    return {as_color(color_to_srgb(stops.front().color)), stops.front().opacity};
  for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
    const GradientStop& a = stops[i];
    const GradientStop& b = stops[i + 1];
    if (position > b.offset) continue;
    const float t = (position - a.offset) / std::max(b.offset - a.offset, 0.000001f);
    const float m = std::clamp(a.midpoint, 0.01f, 0.99f);
    const float d = t < m ? t * 0.5f / m : (t - m) * 0.5f / (1 - m) + 0.5f;
    Display r = mix(display(a), display(b), d);
    return {as_color(r.rgb), r.opacity};
  }
  return {as_color(color_to_srgb(stops.back().color)), stops.back().opacity};
}

std::vector<RgbStop> gradient_rgb_stops(const Gradient& g) {
  std::vector<RgbStop> out;
  out.reserve(g.stops.size() * 2);
  for (std::size_t i = 0; i < g.stops.size(); ++i) {
    const GradientStop& a = g.stops[i];
    Display da = display(a);
    out.push_back({a.offset, as_color(da.rgb), da.opacity});
    if (i + 1 == g.stops.size() || std::fabs(a.midpoint - 0.5f) <= 0.001f) continue;
    const GradientStop& b = g.stops[i + 1];
    const float m = std::clamp(a.midpoint, 0.01f, 0.99f);
    Display half = mix(da, display(b), 0.5f);
    out.push_back({a.offset + (b.offset - a.offset) * m, as_color(half.rgb), half.opacity});
  }
  return out;
}

}  // namespace pm
