#pragma once
// What the object, path and effect commands share: their lenient argument
// readers, result shapes, and the geometry of applying a transform to page
// items (bounds of several items, scaling an item with its content, an
// item's place and transform on its spread).

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "base/json/value.h"
#include "doc/document.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/selection.h"
#include "engine/args.h"
#include "engine/cmd/shared/item_scale.h"
#include "engine/command_error.h"
#include "geom/point.h"
#include "geom/transform.h"

namespace pm::object_cmd {

using ::pm::arg_f64;
using ::pm::arg_u64;
using ::pm::count_result;
using ::pm::id_result;
using ::pm::ids_result;

// The selection holding these items only.
void select_only(Selection& selection, std::vector<Id> items);

// The union of item_bounds of the ids that name items (NaN never replaces a
// number); zeros when none does.
Rect union_item_bounds(const Document& doc, const std::vector<Id>& ids);
Point rect_centre(const Rect& r);
// The linear map [a, b, c, d] taken about p, which stays put.
Affine linear_about(double a, double b, double c, double d, Point p);
// The refusal for a transform that would leave an item without a finite,
// invertible geometry; nothing is stored then.
CommandError bad_transform(std::string_view id);

struct WorldPlacement {
  SpreadRef spread;
  Affine world;  // the item's own coordinates to spread coordinates
};
// The item's spread and its full transform (enclosing groups, then its own).
std::optional<WorldPlacement> item_world_placement(const Document& doc, Id id);

// The point of a box that a reference index picks (0 top-left, 4 centre, 8
// bottom-right; larger indices in the bottom row) and its place in the box.
Point reference_point(const Rect& box, std::uint64_t ref, double* ux = nullptr, double* uy = nullptr);

}  // namespace pm::object_cmd
