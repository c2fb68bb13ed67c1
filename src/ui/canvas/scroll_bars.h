#pragma once
// The canvas's own scroll bars along the bottom and right edges of the
// page-view area. Their range is the layout's extent joined with what is
// visible now, so they also reach areas scrolled to beyond the spreads.

#include <imgui.h>

#include <utility>

#include "tools/layout/canvas_layout.h"
#include "ui/app_state.h"

namespace pm::canvas {

inline constexpr float kScrollBarWidth = 11;

// (thumb start, thumb length) on a track.
std::pair<float, float> scroll_thumb_geometry(float track_start, float track_length, double range_start,
                                              double range_length, double position, double visible_length);

// Whether the bars exist this frame.
bool scroll_bars_shown(const UiApp& app, const CanvasViewRecord* view, const ScreenRect& rect);

struct ScrollBarsState {
  bool active[2] = {false, false};  // hovered or dragged, per axis
};

// The interaction (early in the frame): drags and track clicks move the
// active view's origin.
ScrollBarsState scroll_bars_interact(UiApp& app, const ScreenRect& rect, const Rect& layout_extent);
// The painting (late in the frame), with the view as it is now.
void paint_scroll_bars(ImDrawList& list, UiApp& app, const ScreenRect& rect, const Rect& layout_extent,
                       const ScrollBarsState& state);

}  // namespace pm::canvas
