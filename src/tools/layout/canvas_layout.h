#pragma once
// Where each spread lies on the canvas: one tall column of spreads on a
// common pasteboard, and the mapping between canvas points and the points
// of one spread. Pure functions of the document.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/json/value.h"
#include "base/shared.h"
#include "doc/document.h"
#include "doc/edit/selection.h"  // SpreadRef
#include "geom/point.h"
#include "geom/transform.h"

namespace pm {

struct SpreadPlacement {
  SpreadRef spread;
  Affine transform;           // spread points to canvas points
  Rect bounds;                // the page area on the canvas, pasteboard excluded
  std::uint8_t rotation = 0;  // quarter turns clockwise, 0 to 3
};

struct CanvasLayout {
  std::vector<SpreadPlacement> placements;  // in spread order
  Rect canvas_bounds;                       // what the canvas may scroll over
};

// The document spreads, or with `parents` the parent spreads instead.
CanvasLayout layout_spreads(const Document& doc, bool parents);
// The same, kept while `doc` is the same snapshot (a shown document is
// replaced, never changed): with tens of thousands of spreads, placing them
// all costs more than a frame, and a frame asks for it several times.
std::shared_ptr<const CanvasLayout> shared_layout(const Shared<Document>& doc, bool parents);

struct SpreadPoint {
  SpreadRef spread;
  Point point;  // in the spread's coordinates
};
// The vertically nearest spread (36 points of slack, the upper one on a
// tie); none only for an empty list.
std::optional<SpreadPoint> point_to_spread(std::span<const SpreadPlacement> placements, double x, double y);
Point canvas_to_spread_point(const SpreadPlacement& placement, double x, double y);
// Through the first placement of `spread`; unchanged when none matches.
Point canvas_to_spread_point_by_ref(std::span<const SpreadPlacement> placements, SpreadRef spread, double x,
                                    double y);
// A displacement through the inverse of the linear part only.
Point canvas_to_spread_vector_by_ref(std::span<const SpreadPlacement> placements, SpreadRef spread, double dx,
                                     double dy);
// The first placement of `spread`, if any.
const SpreadPlacement* find_placement(std::span<const SpreadPlacement> placements, SpreadRef spread);
// A document page, counted through all spreads, on the canvas.
std::optional<Rect> page_canvas_bounds(std::span<const SpreadPlacement> placements, const Document& doc,
                                       std::size_t page_index);
// {"kind": "doc"|"parent", "index": n}
json::Value spread_ref_to_json(SpreadRef spread);

}  // namespace pm
