#pragma once
// Fills and strokes of page items and object styles, the stroke kinds and the
// document's named stroke styles.

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/enum_names.h"
#include "base/json/mapping.h"
#include "doc/enums.h"

namespace pm {

struct Fill {
  std::string swatch = "[None]";
  float tint = 1.0f;
  std::optional<double> gradientAngle;
  std::optional<std::array<double, 4>> gradientVector;  // x1, y1, x2, y2 in item coordinates
  bool overprint = false;

  friend bool operator==(const Fill&, const Fill&) = default;
  static constexpr std::string_view type_name = "Fill";
  template <class V>
  static void fields(V& v) {
    v("swatch", &Fill::swatch);
    v("tint", &Fill::tint);
    v("gradientAngle", &Fill::gradientAngle, json::optional).when(json::if_some);
    v("gradientVector", &Fill::gradientVector, json::optional).when(json::if_some);
    v("overprint", &Fill::overprint);
  }
};

// Stroke kinds. Dashes alternate dash and gap lengths, starting with a dash;
// stripe bands are [offset, width] as fractions of the stroke weight.
struct StrokeSolid {
  friend bool operator==(const StrokeSolid&, const StrokeSolid&) = default;
};
struct StrokeDashed {
  std::vector<double> pattern;
  friend bool operator==(const StrokeDashed&, const StrokeDashed&) = default;
  static constexpr std::string_view type_name = "StrokeDashed";
  template <class V>
  static void fields(V& v) {
    v("pattern", &StrokeDashed::pattern, json::required);
  }
};
struct StrokeDotted {
  friend bool operator==(const StrokeDotted&, const StrokeDotted&) = default;
};
struct StrokeThickThin {
  friend bool operator==(const StrokeThickThin&, const StrokeThickThin&) = default;
};
struct StrokeThinThick {
  friend bool operator==(const StrokeThinThick&, const StrokeThinThick&) = default;
};
struct StrokeThinThin {
  friend bool operator==(const StrokeThinThin&, const StrokeThinThin&) = default;
};
struct StrokeThickThick {
  friend bool operator==(const StrokeThickThick&, const StrokeThickThick&) = default;
};
struct StrokeThinThickThin {
  friend bool operator==(const StrokeThinThickThin&, const StrokeThinThickThin&) = default;
};
struct StrokeThickThinThick {
  friend bool operator==(const StrokeThickThinThick&, const StrokeThickThinThick&) = default;
};
struct StrokeWavy {
  friend bool operator==(const StrokeWavy&, const StrokeWavy&) = default;
};
struct StrokeHashed {
  friend bool operator==(const StrokeHashed&, const StrokeHashed&) = default;
};
struct StrokeStripes {
  std::vector<std::pair<double, double>> bands;
  friend bool operator==(const StrokeStripes&, const StrokeStripes&) = default;
  static constexpr std::string_view type_name = "StrokeStripes";
  template <class V>
  static void fields(V& v) {
    v("bands", &StrokeStripes::bands, json::required);
  }
};
// A named stroke style of the document (StrokeStyleDef); the name is not
// looked up while reading.
struct StrokeStyle {
  std::string name;
  friend bool operator==(const StrokeStyle&, const StrokeStyle&) = default;
  static constexpr std::string_view type_name = "StrokeStyle";
  template <class V>
  static void fields(V& v) {
    v("name", &StrokeStyle::name, json::required);
  }
};

using StrokeType = std::variant<StrokeSolid, StrokeDashed, StrokeDotted, StrokeThickThin, StrokeThinThick,
                                StrokeThinThin, StrokeThickThick, StrokeThinThickThin, StrokeThickThinThick,
                                StrokeWavy, StrokeHashed, StrokeStripes, StrokeStyle>;

struct Stroke {
  std::string swatch = "[Black]";
  float tint = 1.0f;
  double weight = 1.0;
  StrokeType type;
  StrokeAlign align = StrokeAlign::Center;
  Cap cap = Cap::Butt;
  Join join = Join::Miter;
  double miterLimit = 4.0;
  Arrowhead start = Arrowhead::None;
  Arrowhead end = Arrowhead::None;
  std::string gapSwatch = "[None]";
  float gapTint = 1.0f;
  bool overprint = false;
  bool gapOverprint = false;

  friend bool operator==(const Stroke&, const Stroke&) = default;
  static constexpr std::string_view type_name = "Stroke";
  template <class V>
  static void fields(V& v) {
    v("swatch", &Stroke::swatch);
    v("tint", &Stroke::tint);
    v("weight", &Stroke::weight);
    v("type", &Stroke::type);
    v("align", &Stroke::align);
    v("cap", &Stroke::cap);
    v("join", &Stroke::join);
    v("miterLimit", &Stroke::miterLimit);
    v("start", &Stroke::start);
    v("end", &Stroke::end);
    v("gapSwatch", &Stroke::gapSwatch);
    v("gapTint", &Stroke::gapTint);
    v("overprint", &Stroke::overprint);
    v("gapOverprint", &Stroke::gapOverprint).when(json::if_not_default);
  }
};

// One of the document's "strokeStyles".
struct StrokeStyleDef {
  std::string name;
  StrokeType kind;

  friend bool operator==(const StrokeStyleDef&, const StrokeStyleDef&) = default;
  static constexpr std::string_view type_name = "StrokeStyleDef";
  template <class V>
  static void fields(V& v) {
    v("name", &StrokeStyleDef::name, json::required);
    v("kind", &StrokeStyleDef::kind, json::required);
  }
};

// Swatch "[None]" at tint 1, no gradient, no overprint.
Fill default_fill();
Fill fill_with_swatch(std::string swatch);
// "[Black]", weight 1, solid, centred, butt caps, miter joins, limit 4, no
// arrowheads, gaps "[None]".
Stroke default_stroke();
// The stroke of an item that is not stroked: default_stroke in "[None]".
Stroke no_stroke();

}  // namespace pm

namespace pm::json {

template <>
struct VariantInfo<StrokeType> {
  static constexpr std::string_view name = "StrokeType";
  static constexpr std::string_view tag = "kind";
  static constexpr Tagging tagging = Tagging::Internal;
  static constexpr auto wire = variant_names<StrokeType>(
      "solid", "dashed", "dotted", "thickThin", "thinThick", "thinThin", "thickThick", "thinThickThin",
      "thickThinThick", "wavy", "hashed", "stripes", "style");
};

}  // namespace pm::json

PM_JSON_EXTERN_VARIANT(pm::StrokeType)
PM_JSON_EXTERN_RECORD(pm::Fill)
PM_JSON_EXTERN_RECORD(pm::Stroke)
PM_JSON_EXTERN_RECORD(pm::StrokeStyleDef)
PM_JSON_EXTERN_RECORD(pm::StrokeDashed)
PM_JSON_EXTERN_RECORD(pm::StrokeStripes)
PM_JSON_EXTERN_RECORD(pm::StrokeStyle)
