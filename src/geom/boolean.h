#pragma once
// Boolean operations between paths, keeping their curves.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/enum_names.h"
#include "base/json/mapping.h"
#include "geom/path.h"

namespace pm {

enum class PathfinderOp : std::uint8_t { Add, Subtract, Intersect, Exclude, MinusBack };

// Combines paths given back to front in one coordinate space, to an accuracy
// of 0.01: add is the union; subtract the first minus the others; intersect
// the region common to all; exclude, folded from the first, the region so far
// minus the next together with the next minus the region so far (separate
// subpaths); minusBack the last minus the others. Every result subpath is
// closed. None when no path is given or nothing is left.
std::optional<PathData> pathfinder(PathfinderOp op, std::span<const PathData> paths);

namespace json {
template <>
struct EnumInfo<PathfinderOp> {
  static constexpr std::string_view name = "PathfinderOp";
  static constexpr auto wire =
      enum_names<PathfinderOp>("add", "subtract", "intersect", "exclude", "minusBack");
};
}  // namespace json

}  // namespace pm
