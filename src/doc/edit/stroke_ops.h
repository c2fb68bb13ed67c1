#pragma once
// What the renderers need to draw a stroke beyond a plain line: the stroke
// kind behind a named stroke style, the filled outline of the patterned
// kinds, and the shapes of arrowheads.

#include <optional>
#include <vector>

#include "doc/stroke.h"
#include "geom/path.h"

namespace pm {

struct Document;

// The kind to draw: a "style" reference becomes the kind of the first of
// the document's stroke styles with that name; solid when there is none or
// that style names a style again. Other kinds are returned as they are.
StrokeType resolve_stroke_type(const Document& doc, const StrokeType& type);

// The dash list (lengths in points, dash first, alternating with gaps) a
// stroke of `type` and `weight` is drawn with: a dashed kind's pattern,
// lengths below 0 taken as 0 and an odd count given twice; a dashed kind
// with no length above 0 draws the default dash of 3 × weight and gap of
// 2 × weight (weight at least 1), so that it never prints solid; dotted
// (0, 2 × weight); empty for every other kind.
std::vector<double> stroke_dashes(const StrokeType& type, double weight);

// The bands of a patterned kind as (offset, width) fractions of the weight,
// measured across the stroke from its left side; empty for the plain kinds
// and for wavy and hashed, which are not bands.
std::vector<std::pair<double, double>> stroke_type_bands(const StrokeType& type);

// The filled outline (nonzero winding) of a patterned stroke of `weight`
// along `path`, flattened to `tolerance`: the thick-thin family and stripes
// as bands, wavy as a wave, hashed as slanted hatches. None for solid,
// dashed, dotted, an unresolved style, a weight not above 0, stripes
// without bands and a path with nothing to stroke.
std::optional<BezPath> styled_stroke_outline(const StrokeType& type, const BezPath& path, double weight,
                                             double tolerance);

struct ArrowheadShape {
  BezPath outline;
  bool filled = true;  // else stroked at `width`
  double width = 0;
  friend bool operator==(const ArrowheadShape&, const ArrowheadShape&) = default;
};

struct ArrowheadResult {
  BezPath path;  // the path to stroke instead, shortened under the heads
  std::vector<ArrowheadShape> heads;
};

// The heads of an open path's stroke: the start head at its first point,
// the end head at its last, sized from max(weight, 0.5). None when the path
// is closed, has no drawn segment, or the stroke has no arrowhead.
std::optional<ArrowheadResult> arrowhead_shapes(const BezPath& path, const Stroke& stroke, bool closed);

}  // namespace pm
