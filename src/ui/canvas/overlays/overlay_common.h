#pragma once
// What every canvas overlay painter shares: the frame's mapping from layout
// points to the screen, the visible area, the display switches, the one
// conversion from the canvas's premultiplied colours to the toolkit's
// straight ones, and the small stroke helpers.

#include <imgui.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/id.h"
#include "doc/document.h"
#include "geom/point.h"
#include "geom/transform.h"
#include "tools/layout/canvas_layout.h"
#include "ui/shared/canvas_colors.h"
#include "ui/state/ui_state.h"

namespace pm::overlay {

// One frame's view of the canvas, as the painters need it.
struct OverlayView {
  Affine layout_to_screen;                   // layout points to screen points, quarter turns included
  float pixels_per_point = 1;                // device pixels per screen point
  ImVec4 visible{-1e9f, -1e9f, 1e9f, 1e9f};  // the painter's clip: min x, min y, max x, max y
  ImVec4 canvas_rect{0, 0, 0, 0};            // the page-view area on the screen

  // Screen points per layout point.
  double zoom() const;
  // One device pixel, in screen points.
  float hairline() const { return 1.0f / (pixels_per_point > 0 ? pixels_per_point : 1.0f); }
  ImVec2 to_screen(Point p) const;
  // The axis-aligned screen box of a layout rectangle.
  ImVec4 rect_to_screen(const Rect& r) const;
  // Whether a screen box meets the visible area.
  bool meets_visible(const ImVec4& box) const;
};

// The display switches the marks follow.
struct OverlayOptions {
  ScreenMode screenMode = ScreenMode::Normal;
  bool guides = true;
  bool baselineGrid = false;
  bool frameEdges = true;
  bool taggedFrames = false;
  bool hiddenCharacters = false;
  bool dynamicSpelling = false;
  bool flattenerPreview = false;
};
OverlayOptions overlay_options(const UiState& state, bool flattener_preview);
// Preview and presentation show no non-printing marks.
bool marks_shown(const OverlayOptions& options);

// ------------------------------------------------------------------ colours

// A canvas colour: RGBA bytes, premultiplied when alpha is below 255; the
// canvas's own `to_imgui` is the one conversion to the toolkit's colours.
using CanvasColor = Rgba8;
inline CanvasColor opaque(const std::array<std::uint8_t, 3>& rgb) { return {rgb[0], rgb[1], rgb[2], 255}; }
// The colour at p %: every channel (alpha included) times p / 100, rounded.
CanvasColor at_percent(const std::array<std::uint8_t, 3>& rgb, double percent);

// The overlay colour of a layer: its colour, opaque; blue when no layer
// has the id.
CanvasColor layer_overlay_color(const Document& doc, Id layer);
const Layer* find_layer(const Document& doc, Id layer);

// ---------------------------------------------------------- stroke helpers

using ScreenPolyline = std::vector<ImVec2>;

// An open polyline; nothing under two points.
void stroke_polyline(ImDrawList& list, const ScreenPolyline& points, ImU32 color, float width);
void stroke_segment(ImDrawList& list, ImVec2 a, ImVec2 b, ImU32 color, float width);
// A rectangle stroked with its line centred on the edge.
void stroke_rect_centred(ImDrawList& list, ImVec2 min, ImVec2 max, ImU32 color, float width);
// A rectangle stroked inside its edge.
void stroke_rect_inside(ImDrawList& list, ImVec2 min, ImVec2 max, ImU32 color, float width);
// A segment cut into dashes and gaps from its start.
void dashed_segment(ImDrawList& list, ImVec2 a, ImVec2 b, ImU32 color, float width, float dash, float gap);

// ------------------------------------------------------------ item geometry

// The transform from the item's parent (its spread or group) to layout
// points: the placement of its spread (the identity when the layout does not
// place that spread) after the transforms of its enclosing groups. None
// when the document has no item with that id.
std::optional<Affine> item_parent_transform(const Document& doc, std::span<const SpreadPlacement> placements,
                                            Id item);
// The item's path through its own transform, the parent transform and the
// view, flattened to a quarter of a screen point; one polyline per subpath
// with two points or more, a closed one ending where it began.
std::vector<ScreenPolyline> item_screen_outline(const Item& item, const OverlayView& view,
                                                const Affine& parent_transform);
// The box of the four corners of `r` mapped by `m`.
Rect transformed_box(const Affine& m, const Rect& r);
// Whether the item's bounds, through `to_layout`, meet the visible area.
bool item_visible(const Item& item, const OverlayView& view, const Affine& to_layout);

}  // namespace pm::overlay
