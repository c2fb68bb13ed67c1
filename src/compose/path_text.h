#pragma once
// Type on a path: the composed lines of a frame whose text runs along its
// own path, bent onto that path. The renderer and PDF export fill the
// outlines, one group per run style.

#include <cstdint>
#include <utility>
#include <vector>

#include "compose/composed.h"
#include "doc/frame.h"
#include "geom/path.h"

namespace pm {

// (style index, outline in frame coordinates): every glyph of that style,
// in line and cluster order; groups in order of their first glyph.
using StyledOutline = std::pair<std::uint32_t, BezPath>;

std::vector<StyledOutline> place_glyphs_on_path(const ComposedStory& story, const ComposedFrame& frame,
                                                const PathData& path, const PathType& type);

}  // namespace pm
