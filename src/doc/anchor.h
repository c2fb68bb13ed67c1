#pragma once
// Where an object anchored in text sits: in the line, above the line, or
// placed freely against a reference box. Its keys are the only snake-case
// keys of the project file.

#include <cstdint>
#include <variant>

#include "base/enum_names.h"
#include "base/json/mapping.h"
#include "doc/enums.h"

namespace pm {

// In the line at the anchor; the bottom edge lies y_offset above the
// baseline (negative lowers it).
struct AnchorInline {
  double y_offset = 0.0;
  friend bool operator==(const AnchorInline&, const AnchorInline&) = default;
  static constexpr std::string_view type_name = "AnchorInline";
  template <class V>
  static void fields(V& v) {
    v("y_offset", &AnchorInline::y_offset);
  }
};

// On its own above the line that holds the anchor.
struct AnchorAboveLine {
  AnchorAlign align = AnchorAlign::Left;
  double space_before = 0.0;
  double space_after = 0.0;
  friend bool operator==(const AnchorAboveLine&, const AnchorAboveLine&) = default;
  static constexpr std::string_view type_name = "AnchorAboveLine";
  template <class V>
  static void fields(V& v) {
    v("align", &AnchorAboveLine::align);
    v("space_before", &AnchorAboveLine::space_before);
    v("space_after", &AnchorAboveLine::space_after);
  }
};

// Placed against a reference box; takes no room in the text. The points are
// reference points 0 to 8 (see doc/frame.h).
struct AnchorCustom {
  AnchorRelative x_relative = AnchorRelative::Anchor;
  AnchorRelative y_relative = AnchorRelative::Anchor;
  double x_offset = 0.0;
  double y_offset = 0.0;  // positive moves the object down the page
  std::uint8_t object_point = 0;
  std::uint8_t ref_point = 0;
  bool keep_within_column = false;
  friend bool operator==(const AnchorCustom&, const AnchorCustom&) = default;
  static constexpr std::string_view type_name = "AnchorCustom";
  template <class V>
  static void fields(V& v) {
    v("x_relative", &AnchorCustom::x_relative);
    v("y_relative", &AnchorCustom::y_relative);
    v("x_offset", &AnchorCustom::x_offset);
    v("y_offset", &AnchorCustom::y_offset);
    v("object_point", &AnchorCustom::object_point);
    v("ref_point", &AnchorCustom::ref_point);
    v("keep_within_column", &AnchorCustom::keep_within_column);
  }
};

using AnchorPosition = std::variant<AnchorInline, AnchorAboveLine, AnchorCustom>;

}  // namespace pm

namespace pm::json {

template <>
struct VariantInfo<AnchorPosition> {
  static constexpr std::string_view name = "AnchorPosition";
  static constexpr std::string_view tag = "kind";
  static constexpr Tagging tagging = Tagging::Internal;
  static constexpr auto wire = variant_names<AnchorPosition>("inline", "aboveLine", "custom");
};

}  // namespace pm::json

PM_JSON_EXTERN_VARIANT(pm::AnchorPosition)
PM_JSON_EXTERN_RECORD(pm::AnchorInline)
PM_JSON_EXTERN_RECORD(pm::AnchorAboveLine)
PM_JSON_EXTERN_RECORD(pm::AnchorCustom)
