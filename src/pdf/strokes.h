#pragma once
// The stroke of a page item: colour, weight, patterns, dashes with their
// gap colour, alignment, caps, joins and arrowheads.

#include <optional>
#include <vector>

#include "doc/item.h"
#include "geom/path.h"
#include "pdf/export.h"
#include "pdf/writer.h"

namespace pm::pdf {

// Drawn in the item's space (its full transform already pushed).
void pdf_draw_stroke(PdfExportContext& ctx, PageSurface& surface, const Item& item, const BezPath& outline,
                     const Path& outline_path);

// The dash array of a resolved stroke kind, as the canvas draws it
// (stroke_dashes): a dashed kind with no length above 0 takes the default
// dash rather than printing solid.
std::vector<float> stroke_dash_array(const StrokeType& type, double weight);
// At least one subpath, and every subpath closed.
bool path_is_closed(const PathData& path);
// The clip of an outside-aligned stroke drawn `width` wide: the outline's
// bounds grown by 2 × width + 10 together with the outline, for the even-odd
// rule. None when the outline has no bounds.
std::optional<Path> outside_stroke_clip(const BezPath& outline, const Path& outline_path, double width);

}  // namespace pm::pdf
