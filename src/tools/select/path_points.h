#pragma once
// Which anchor point or direction handle of a path lies under the pointer:
// the hit test of direct selection, shared with the anchor-point tools.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "base/id.h"
#include "geom/point.h"
#include "tools/lib/tool.h"

namespace pm {

enum class PathPart : std::uint8_t { Point, In, Out };

struct PathPointHit {
  Id item = 0;
  std::size_t subpath = 0;
  std::size_t anchor = 0;
  PathPart part = PathPart::Point;
  friend bool operator==(const PathPointHit&, const PathPointHit&) = default;
};

// Over `candidates` in order, each subpath and anchor in order: the anchor
// point, then its in handle, then its out handle (a handle only where it
// lies off its point); the first within 5 screen pixels wins.
std::optional<PathPointHit> path_point_at(const ToolContext& ctx, std::span<const Id> candidates,
                                          Point point);
// The same over the selected items.
std::optional<PathPointHit> path_point_at(const ToolContext& ctx, Point point);

}  // namespace pm
