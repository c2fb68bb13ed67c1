#pragma once
// Gradients of gradient swatches: a kind and colour stops in offset order.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "base/enum_names.h"
#include "base/json/mapping.h"
#include "color/color.h"

namespace pm {

enum class GradientKind : std::uint8_t { Linear, Radial, Freeform };

struct GradientStop {
  float offset = 0;  // 0 (start) to 1 (end)
  Color color;
  float opacity = 1;
  // Where between this stop and the next the two colours mix half and half,
  // as a fraction of the distance; 0.5 is an even blend.
  float midpoint = 0.5f;
  static constexpr std::string_view type_name = "GradientStop";
  template <class V>
  static void fields(V& v) {
    v("offset", &GradientStop::offset, json::required);
    v("color", &GradientStop::color, json::required);
    v("opacity", &GradientStop::opacity);
    v("midpoint", &GradientStop::midpoint);
  }
  friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

struct Gradient {
  GradientKind kind = GradientKind::Linear;
  std::vector<GradientStop> stops;
  static constexpr std::string_view type_name = "Gradient";
  template <class V>
  static void fields(V& v) {
    v("kind", &Gradient::kind, json::required);
    v("stops", &Gradient::stops, json::required);
  }
  friend bool operator==(const Gradient&, const Gradient&) = default;
};

// The display colour and opacity at `position` (0..1): no stops give black at
// opacity 1; before the first stop the first, after the last the last;
// between two stops their display sRGB and opacities mixed through the first
// stop's midpoint. The colour is RGB.
std::pair<Color, float> gradient_color_at(std::span<const GradientStop> stops, float position);

// A stop to draw: offset, display colour (RGB) and opacity.
struct RgbStop {
  float offset = 0;
  Color color;
  float opacity = 1;
  friend bool operator==(const RgbStop&, const RgbStop&) = default;
};

// The stops to draw, in order, with an extra half-way stop wherever a
// midpoint differs from 0.5 by more than 0.001 (midpoint clamped 0.01..0.99).
std::vector<RgbStop> gradient_rgb_stops(const Gradient& g);

}  // namespace pm

namespace pm::json {
template <>
struct EnumInfo<GradientKind> {
  static constexpr std::string_view name = "GradientKind";
  static constexpr auto wire = enum_names<GradientKind>("Linear", "Radial", "Freeform");
};
}  // namespace pm::json

PM_JSON_EXTERN_RECORD(pm::GradientStop)
PM_JSON_EXTERN_RECORD(pm::Gradient)
