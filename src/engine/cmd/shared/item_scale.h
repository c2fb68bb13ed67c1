#pragma once
// Applying a transform to a page item so that its content follows: what the
// object commands and the page-layout commands (which rescale items with
// their pages) share.

#include "doc/item.h"
#include "geom/transform.h"

namespace pm::object_cmd {

bool affine_finite(const Affine& m);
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

}  // namespace pm::object_cmd
