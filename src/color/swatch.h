#pragma once
// Swatches: the named colours of a document. Fills and strokes name them.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/enum_names.h"
#include "base/json/mapping.h"
#include "color/color.h"
#include "color/gradient.h"

namespace pm {

// The values of a swatch, tagged by "kind" in the written form.
struct SwatchNone {
  friend bool operator==(const SwatchNone&, const SwatchNone&) = default;
};
struct SwatchPaper {
  Color color;
  template <class V>
  static void fields(V& v) {
    v("color", &SwatchPaper::color, json::required);
  }
  friend bool operator==(const SwatchPaper&, const SwatchPaper&) = default;
};
// Every ink at full strength.
struct SwatchRegistration {
  friend bool operator==(const SwatchRegistration&, const SwatchRegistration&) = default;
};
struct SwatchColor {
  Color color;
  ColorType color_type = ColorType::Process;
  template <class V>
  static void fields(V& v) {
    v("color", &SwatchColor::color, json::required);
    v("color_type", &SwatchColor::color_type, json::required);
  }
  friend bool operator==(const SwatchColor&, const SwatchColor&) = default;
};
// A tint of the swatch named `base`.
struct SwatchTint {
  std::string base;
  float tint = 1;
  template <class V>
  static void fields(V& v) {
    v("base", &SwatchTint::base, json::required);
    v("tint", &SwatchTint::tint, json::required);
  }
  friend bool operator==(const SwatchTint&, const SwatchTint&) = default;
};
struct SwatchGradient {
  Gradient gradient;
  template <class V>
  static void fields(V& v) {
    v("gradient", &SwatchGradient::gradient, json::required);
  }
  friend bool operator==(const SwatchGradient&, const SwatchGradient&) = default;
};

using SwatchValue =
    std::variant<SwatchNone, SwatchPaper, SwatchRegistration, SwatchColor, SwatchTint, SwatchGradient>;

struct Swatch {
  std::string name;  // the swatch's identity, compared byte for byte
  SwatchValue value;
  bool locked = false;  // built in; cannot be deleted
  bool named = false;   // false while the name is one the program made up
  bool hidden = false;  // left out of the Swatches panel
  static constexpr std::string_view type_name = "Swatch";
  template <class V>
  static void fields(V& v) {
    v("name", &Swatch::name, json::required);
    v("value", &Swatch::value, json::required);
    v("locked", &Swatch::locked);
    v("named", &Swatch::named);
    v("hidden", &Swatch::hidden).when(json::if_not_default);
  }
  friend bool operator==(const Swatch&, const Swatch&) = default;
};

// A folder of the swatch list; membership is by name only.
struct ColorGroup {
  std::string name;
  std::vector<std::string> swatches;
  static constexpr std::string_view type_name = "ColorGroup";
  template <class V>
  static void fields(V& v) {
    v("name", &ColorGroup::name, json::required);
    v("swatches", &ColorGroup::swatches, json::required);
  }
  friend bool operator==(const ColorGroup&, const ColorGroup&) = default;
};

// The swatches of a new document: "[None]", "[Registration]", "[Paper]" and
// "[Black]", all locked and named.
std::vector<Swatch> default_swatches();

// A named process colour swatch: named, neither locked nor hidden.
Swatch new_color_swatch(std::string name, Color color);

// The colour that `name` stands for at `tint`: a colour or paper swatch its
// colour, registration CMYK 1/1/1/1, a gradient its first stop, a tint swatch
// its base at the product of the tints. None for an unknown name, a none
// swatch, a gradient without stops or a chain of tints that loops.
std::optional<Color> resolve_swatch_color(std::span<const Swatch> swatches, std::string_view name,
                                          float tint);

}  // namespace pm

namespace pm::json {
template <>
struct VariantInfo<SwatchValue> {
  static constexpr std::string_view name = "SwatchValue";
  static constexpr std::string_view tag = "kind";
  static constexpr auto wire =
      variant_names<SwatchValue>("none", "paper", "registration", "color", "tint", "gradient");
};
}  // namespace pm::json

PM_JSON_EXTERN_RECORD(pm::SwatchPaper)
PM_JSON_EXTERN_RECORD(pm::SwatchColor)
PM_JSON_EXTERN_RECORD(pm::SwatchTint)
PM_JSON_EXTERN_RECORD(pm::SwatchGradient)
PM_JSON_EXTERN_VARIANT(pm::SwatchValue)
PM_JSON_EXTERN_RECORD(pm::Swatch)
PM_JSON_EXTERN_RECORD(pm::ColorGroup)
