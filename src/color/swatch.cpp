#include "color/swatch.h"

namespace pm {

std::vector<Swatch> default_swatches() {
  return {
      Swatch{"[None]", SwatchNone{}, true, true, false},
      Swatch{"[Registration]", SwatchRegistration{}, true, true, false},
      Swatch{"[Paper]", SwatchPaper{Cmyk{0, 0, 0, 0}}, true, true, false},
      Swatch{"[Black]", SwatchColor{Cmyk{0, 0, 0, 1}, ColorType::Process}, true, true, false},
  };
}

Swatch new_color_swatch(std::string name, Color color) {
  return Swatch{std::move(name), SwatchColor{color, ColorType::Process}, false, true, false};
}

namespace {

// A tint of a tint of ... deeper than this is taken as a loop.
constexpr int kMaxTintDepth = 64;

std::optional<Color> resolve(std::span<const Swatch> swatches, std::string_view name, float tint, int depth) {
  if (depth > kMaxTintDepth) return std::nullopt;
  const Swatch* found = nullptr;
  for (const Swatch& s : swatches) {
    if (s.name == name) {
      found = &s;
      break;
    }
  }
  if (!found) return std::nullopt;
  const SwatchValue& v = found->value;
  if (const auto* p = std::get_if<SwatchPaper>(&v)) return tint_color(p->color, tint);
  if (std::holds_alternative<SwatchRegistration>(v)) return tint_color(Cmyk{1, 1, 1, 1}, tint);
  if (const auto* c = std::get_if<SwatchColor>(&v)) return tint_color(c->color, tint);
  if (const auto* t = std::get_if<SwatchTint>(&v))
    return resolve(swatches, t->base, tint * t->tint, depth + 1);
  if (const auto* g = std::get_if<SwatchGradient>(&v)) {
    if (g->gradient.stops.empty()) return std::nullopt;
    return tint_color(g->gradient.stops.front().color, tint);
  }
  return std::nullopt;
}

}  // namespace

std::optional<Color> resolve_swatch_color(std::span<const Swatch> swatches, std::string_view name,
                                          float tint) {
  return resolve(swatches, name, tint, 0);
}

}  // namespace pm
