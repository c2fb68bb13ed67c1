#pragma once
// Corner options: a shape and a size for each of four corners, applied in
// turn to the points of every closed subpath when the path is drawn.

#include <array>
#include <cstdint>
#include <string_view>

#include "base/enum_names.h"
#include "base/json/mapping.h"
#include "geom/path.h"

namespace pm {

enum class CornerShape : std::uint8_t { None, Rounded, InverseRounded, Inset, Bevel, Fancy };

struct Corner {
  CornerShape shape = CornerShape::None;
  double size = 0;  // points

  static constexpr std::string_view type_name = "Corner";
  template <class V>
  static void fields(V& v) {
    v("shape", &Corner::shape, json::required);
    v("size", &Corner::size, json::required);
  }
  friend bool operator==(const Corner&, const Corner&) = default;
};

struct CornerOptions {
  std::array<Corner, 4> corners{};

  static constexpr std::string_view type_name = "CornerOptions";
  template <class V>
  static void fields(V& v) {
    v("corners", &CornerOptions::corners, json::required);
  }
  friend bool operator==(const CornerOptions&, const CornerOptions&) = default;
};

// True when some corner has a shape other than none and a size above 0.
bool has_corner_effect(const CornerOptions& options);

// The drawing elements of the path with its corners shaped: in each closed
// subpath of more than two anchors, anchor i takes corner i mod 4; an anchor
// with a handle off its point, or whose corner is none or of size <= 0, stays
// as it is. Sizes are limited to half of each neighbouring side so that
// neighbouring corners never overlap. Without any corner effect, the plain
// elements of the path.
BezPath apply_corner_options(const PathData& path, const CornerOptions& options);

namespace json {
template <>
struct EnumInfo<CornerShape> {
  static constexpr std::string_view name = "CornerShape";
  static constexpr auto wire =
      enum_names<CornerShape>("none", "rounded", "inverseRounded", "inset", "bevel", "fancy");
};
}  // namespace json

}  // namespace pm

PM_JSON_EXTERN_RECORD(pm::Corner)
PM_JSON_EXTERN_RECORD(pm::CornerOptions)
