#pragma once
// The shared snapper: a tool describes what it drags as a rectangle in one
// spread's coordinates (a point is a rectangle of no size), which edges may
// snap and how it works; the snapper answers the offsets, the size changes
// of an equal-size match or a snapped angle, and the feedback to draw. It
// reads the document and the context's switches and keeps no state.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/id.h"
#include "doc/document.h"
#include "doc/edit/selection.h"
#include "geom/point.h"
#include "geom/transform.h"
#include "tools/lib/tool.h"

namespace pm {

struct SnapEdges {
  bool start = false;
  bool center = false;
  bool end = false;
  bool any() const { return start || center || end; }
  static SnapEdges all() { return {true, true, true}; }
};

enum class SnapMode : std::uint8_t { Move, Resize, Draw, Rotate, Point };

struct SnapQuery {
  SpreadRef spread;
  std::optional<double> wanted_width;  // resize and draw; a line's length
  std::optional<double> wanted_height;
  std::optional<double> angle;  // degrees, rotate mode
  std::span<const Id> ids;      // the items that move (borrowed)
  Rect rect;                    // x0 <= x1, y0 <= y1; (0,0,1,1) in rotate mode
  double radius = 0;            // rotate mode: centre to pointer
  Point label_point;
  SnapEdges x_edges;
  SnapEdges y_edges;
  bool ignore_selection = false;
  SnapMode mode = SnapMode::Move;
};

struct SpacingMarker {
  std::string text;
  Point a, b;  // spread coordinates
};

struct DimensionLabel {
  std::string text;
  Point a, b;
};

struct AxisSnap {
  enum class Kind : std::uint8_t { None, Plain, Aligned };
  Kind kind = Kind::None;
  Rect target_rect;  // aligned only
  std::optional<double> size_change;
  std::vector<SpacingMarker> markers;
  std::optional<DimensionLabel> dimension_label;
  double offset = 0;
  double target = 0;
  double distance = 0;
};

struct SnapOutcome {
  enum class Kind : std::uint8_t { Offsets, Angle };
  Kind kind = Kind::Offsets;
  double angle = 0;  // degrees, angle kind only
  std::optional<double> width_change;
  std::optional<double> height_change;
  OverlayShapes overlays;  // canvas coordinates
  double dx = 0;
  double dy = 0;
};

// The only snapping call tools make.
SnapOutcome snap_rect(const ToolContext& ctx, const SnapQuery& query);
// One axis (0 x, 1 y); exposed for tests.
AxisSnap snap_axis(const ToolContext& ctx, const SnapQuery& query, int axis, double tolerance);

// Services for tools.
// The bounds the selection tools draw around an item (groups: the union of
// their visible members).
std::optional<Rect> item_visual_bounds(const Item& item);
// Degrees, of the selection's first item.
std::optional<double> selection_rotation_angle(const ToolContext& ctx);
// Keep the equal-size feedback on the rectangle the tool finally used.
void update_size_overlays(OverlayShapes& overlays, const Affine& placement, const Rect& query_rect,
                          const Rect& final_rect, SnapEdges x_edges, SnapEdges y_edges,
                          std::optional<double> width_change, std::optional<double> height_change);
// The line tool's equal-length feedback after it moved the line's end.
void replace_size_overlay(OverlayShapes& overlays, const Affine& placement, Point line_start, Point old_end,
                          Point new_end, std::optional<double> width_change);

}  // namespace pm
