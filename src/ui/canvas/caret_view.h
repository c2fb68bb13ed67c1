#pragma once
// Keeping the text caret in view: where the caret stands in layout points,
// and the scroll that brings it into the page-view area after a key moved
// it, as every editor does.

#include <optional>
#include <span>

#include "compose/compose_cache.h"
#include "doc/document.h"
#include "doc/edit/selection.h"
#include "geom/point.h"
#include "tools/layout/canvas_layout.h"
#include "ui/app_state.h"

namespace pm::canvas {

// The caret's box (the focus end of a text selection) in layout points,
// from the top of its line to the bottom; none when the story has no line
// there (overset text, no frame). What the cache holds is asked first;
// a caret past it composes the story through the caret's frame, and only
// a caret no composition places composes the whole story.
std::optional<Rect> caret_layout_box(const Document& doc, std::span<const SpreadPlacement> placements,
                                     ComposeCache& cache, const TextSelection& text);

// Scrolls the active view, keeping its zoom and turn, so that the caret lies
// inside the page-view area `rect` with a margin: by the least distance when
// it is near, centred when it is far. Answers whether the view moved.
bool bring_caret_into_view(UiApp& app, const ScreenRect& rect);

}  // namespace pm::canvas
