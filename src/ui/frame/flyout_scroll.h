#pragma once
// The scrolling body of the panel flyout.

#include <string_view>

#include "ui/frame/frame_layout.h"

namespace pm::frame {

// The most the flyout's body may be high in an area `area_height` high:
// 220 points less, never below 0.
float flyout_scroll_max_height(float area_height);

// The panel `id` in a vertical scroll area no higher than
// `flyout_scroll_max_height` of the area (and 240 at most, the flyout's own
// height); nothing when no room is left.
void flyout_panel_scroll(const FrameRect& area, UiApp& app, std::string_view id);

}  // namespace pm::frame
