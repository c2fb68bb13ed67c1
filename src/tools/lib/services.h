#pragma once
// Small services that several tools share: the item under a canvas point,
// the parent-page item under it, the selection's bounds on the canvas, an
// item's transform to the canvas and a rectangle's JSON form. Pure
// functions of their arguments and the context.

#include <cstddef>
#include <optional>

#include "base/id.h"
#include "base/json/value.h"
#include "doc/edit/selection.h"
#include "geom/point.h"
#include "geom/transform.h"
#include "tools/lib/tool.h"

namespace pm {

// [x0, y0, x1, y1]; a coordinate that is not finite is null.
json::Value rect_to_json(const Rect& rect);
// Also for a point: [x, y].
json::Value point_to_json(Point point);

// From the item's parent coordinates to the canvas (its own transform
// excluded); none when the item is not in the document.
std::optional<Affine> item_canvas_transform(const ToolContext& ctx, Id item);
std::optional<Rect> selection_canvas_bounds(const ToolContext& ctx);
std::optional<Rect> selection_visual_bounds(const ToolContext& ctx);

struct ToolHit {
  SpreadRef spread;
  Id item = 0;
};
// The item under a canvas point, 4 screen pixels of tolerance.
std::optional<ToolHit> tool_item_at(const ToolContext& ctx, double x, double y);

struct ParentHit {
  std::size_t page = 0;  // absolute document page index
  Id item = 0;
};
// The parent-page item under a canvas point on a document page, skipping
// locked items and those already overridden on that page.
std::optional<ParentHit> parent_item_at(const ToolContext& ctx, double x, double y);

}  // namespace pm
