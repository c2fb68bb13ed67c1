#pragma once
// Colour values: RGB, CMYK or grey, each component a 32-bit float nominally
// from 0 to 1 (values outside are kept). The written form is an internally
// tagged object: {"model": "cmyk", "c": 0.0, "m": 0.0, "y": 0.0, "k": 1.0}.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/enum_names.h"
#include "base/json/mapping.h"

namespace pm {

struct Rgb {
  float r = 0, g = 0, b = 0;
  template <class V>
  static void fields(V& v) {
    v("r", &Rgb::r, json::required);
    v("g", &Rgb::g, json::required);
    v("b", &Rgb::b, json::required);
  }
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Cmyk {
  float c = 0, m = 0, y = 0, k = 0;
  template <class V>
  static void fields(V& v) {
    v("c", &Cmyk::c, json::required);
    v("m", &Cmyk::m, json::required);
    v("y", &Cmyk::y, json::required);
    v("k", &Cmyk::k, json::required);
  }
  friend bool operator==(const Cmyk&, const Cmyk&) = default;
};

// Grey as an amount of black: 0 is white, 1 is black.
struct Gray {
  float k = 0;
  template <class V>
  static void fields(V& v) {
    v("k", &Gray::k, json::required);
  }
  friend bool operator==(const Gray&, const Gray&) = default;
};

// Two colours are equal when model and that model's components are equal.
using Color = std::variant<Rgb, Cmyk, Gray>;

enum class ColorType : std::uint8_t { Process, Spot };

// Three floats: display sRGB (0..1, not clamped) or L*a*b*.
using Rgb3 = std::array<float, 3>;
using Cmyk4 = std::array<float, 4>;
using Lab3 = std::array<float, 3>;

// The colour at tint t (clamped to 0..1): RGB channels move towards white,
// CMYK and grey amounts scale by t. A tint within 1.2e-7 of 1 changes nothing.
Color tint_color(const Color& c, float t);

// "red", "green", "blue", "black", "white", or "#" and 3, 6 or 8 hexadecimal
// digits (the "#" is optional; the last two of eight are ignored). White
// space is trimmed and letters may be in either case. Always RGB.
std::optional<Color> parse_color_text(std::string_view text);

// "C=100 M=0 Y=0 K=0": each component × 100, rounded half away from zero.
std::string cmyk_swatch_name(float c, float m, float y, float k);

// CIE L*a*b* (D50) to gamma-encoded sRGB, clamped to 0..1. Keeps no state.
Rgb3 lab_to_srgb(float l, float a, float b);
// CIE XYZ relative to D50 to gamma-encoded sRGB, clamped to 0..1.
Rgb3 xyz_to_srgb(float x, float y, float z);

}  // namespace pm

namespace pm::json {

template <>
struct VariantInfo<Color> {
  static constexpr std::string_view name = "Color";
  static constexpr std::string_view tag = "model";
  static constexpr auto wire = variant_names<Color>("rgb", "cmyk", "gray");
};

template <>
struct EnumInfo<ColorType> {
  static constexpr std::string_view name = "ColorType";
  static constexpr auto wire = enum_names<ColorType>("process", "spot");
};

}  // namespace pm::json

PM_JSON_EXTERN_RECORD(pm::Rgb)
PM_JSON_EXTERN_RECORD(pm::Cmyk)
PM_JSON_EXTERN_RECORD(pm::Gray)
PM_JSON_EXTERN_VARIANT(pm::Color)
