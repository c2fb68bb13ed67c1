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
#include "engine/command_error.h"
#include "geom/point.h"
#include "geom/transform.h"

namespace pm::object_cmd {

// A non-negative JSON integer (a float, even 12.0, is not one).
std::optional<std::uint64_t> arg_u64(const json::Value& args, std::string_view key);
// Any JSON number.
std::optional<double> arg_f64(const json::Value& args, std::string_view key);

json::Value id_result(Id id);
json::Value ids_result(const std::vector<Id>& ids);
// {"<key>": n}
json::Value count_result(std::string_view key, std::uint64_t n);

// The selection holding these items only.
void select_only(Selection& selection, std::vector<Id> items);

// The union of item_bounds of the ids that name items (NaN never replaces a
// number); zeros when none does.
Rect union_item_bounds(const Document& doc, const std::vector<Id>& ids);
Point rect_centre(const Rect& r);
// The linear map [a, b, c, d] taken about p, which stays put.
Affine linear_about(double a, double b, double c, double d, Point p);
bool affine_finite(const Affine& m);
// The refusal for a transform that would leave an item without a finite,
// invertible geometry; nothing is stored then.
CommandError bad_transform(std::string_view id);

// Applies M to the item so that its content follows: shapes take the local
// form into their path (and gradient vector); graphics also into the image's
// transform; text frames and groups take M into their own transform, their
// strokes kept at their visible weight unless strokes scale. False (the item
// unchanged) when the result would not be finite or the item's transform
// cannot be inverted.
bool scale_item_with_content(Item& item, const Affine& m, double k, bool scale_strokes);
// Multiplies the stroke weights of the item and, through groups, its members.
double scale_stroke_weights(Item& item, double factor);
// Passes the item's path and gradient vector through xf⁻¹∘M∘xf, keeping xf.
// False (unchanged) when xf is singular or the result not finite.
bool reshape_item(Item& item, const Affine& m);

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
