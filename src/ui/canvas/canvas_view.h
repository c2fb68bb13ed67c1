#pragma once
// One document's view per canvas pane (the records live in `UiApp`): fit a
// target, zoom about a point, set a zoom, pan, power zoom, go to a page, and
// find the page or spread at the view's centre. Views are keyed by the
// document slot's uid, with bit 63 set for the second pane of a split
// window. None of these reports an error: without a document, a page-view
// area or a view they do nothing. A value that is not finite or lies far
// beyond any layout (a pan of 1e308) is not stored, so a bad follow-up
// cannot wedge the view.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "base/json/value.h"
#include "tools/layout/canvas_layout.h"
#include "ui/app_state.h"
#include "ui/canvas/view_transform.h"

namespace pm::canvas {

// Layout coordinates a view origin may take; beyond it a value is absurd.
inline constexpr double kMaxViewCoordinate = 1e9;

struct PowerZoom {
  bool active = false;
  double saved_zoom = 1;
  Point anchor;
};

// The view key of the active document for the pane; none without one.
std::optional<std::uint64_t> active_view_key(const UiApp& app);
CanvasViewRecord* canvas_view_mut(UiApp& app);
CanvasViewRecord* active_canvas_view(UiApp& app);
// The layout the canvas shows: the parent spreads in parent-editing mode.
CanvasLayout canvas_layout(const UiApp& app);
// The same without a copy, for what runs every frame.
std::shared_ptr<const CanvasLayout> shared_canvas_layout(const UiApp& app);

// The frame's transform from a view and the page-view area.
ViewTransform view_transform_for(const CanvasViewRecord& view, const ScreenRect& rect);
// The layout rectangle the page-view area shows (turn included).
Rect visible_layout_rect(const ViewTransform& t, const ScreenRect& rect);

// Fits "all", "selection", "page" or anything else ("spread") into the screen
// rectangle, leaving 40 points on each side.
void fit_view(UiApp& app, const ScreenRect& rect, std::string_view target);
void zoom_at(UiApp& app, double x, double y, double factor);
void set_zoom(UiApp& app, double zoom);
void go_to_page(UiApp& app, std::size_t page);
std::optional<std::size_t> visible_page(UiApp& app);
// The same page with the view's centre on its spread (none on a parent).
std::optional<ViewCentre> view_centre_page(UiApp& app);
std::optional<std::size_t> nearest_spread_index(UiApp& app, std::span<const SpreadPlacement> placements);
// Applies the view members of a command result: "powerZoom" (with "at"),
// "pan" and "zoomAt" (with "factor").
void canvas_zoom_pan(UiApp& app, PowerZoom& power_zoom, const json::Value& value);

// Stores an origin and zoom into the view when they are sane; answers
// whether it did.
bool store_view(CanvasViewRecord& view, double x, double y, double zoom);

}  // namespace pm::canvas
