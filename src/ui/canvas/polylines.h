#pragma once
// Outlines of page items as screen polylines: the canvas flattens an item's
// path to a quarter of a screen pixel, maps each point to the screen and
// strokes the polylines with its own colour and width.

#include <imgui.h>

#include <cstdint>
#include <vector>

#include "geom/path.h"
#include "geom/transform.h"

namespace pm {

struct Item;

// How the canvas maps its points to the screen in this frame.
struct CanvasScreenMapping {
  double origin_x = 0;  // canvas point at the area's top-left corner (view not turned)
  double origin_y = 0;
  float corner_x = 0;  // the canvas area's top-left corner on the screen
  float corner_y = 0;
  double zoom = 1;     // screen pixels per point
  float centre_x = 0;  // the canvas area's centre on the screen
  float centre_y = 0;
  std::uint8_t turns = 0;  // quarter turns clockwise; only the two low bits count
};

using ScreenPolyline = std::vector<ImVec2>;

// What one flattening grows: the polyline of the subpath in progress and
// the polylines already done. `item_to_canvas` maps item points to canvas
// points.
struct PolylineCollector {
  CanvasScreenMapping mapping;
  Affine item_to_canvas;
  ScreenPolyline current;
  std::vector<ScreenPolyline> finished;
};

// The screen position of an item point.
ImVec2 item_point_to_screen(const CanvasScreenMapping& mapping, const Affine& item_to_canvas, Point p);

// One flattened element: a move files the polyline in progress (when it has
// two points or more) and starts a new one; a line adds its point; a close
// repeats the first point. Curves are ignored: they are flattened first.
void append_flattened_element(PolylineCollector& collector, const PathEl& element);

// The item's outline on the screen, one polyline per subpath that has two
// points or more. `spread_to_canvas` maps the spread holding the item (for
// an item in a group: the group's coordinates) to the canvas. Never fails.
std::vector<ScreenPolyline> item_screen_polylines(const Item& item, const CanvasScreenMapping& mapping,
                                                  const Affine& spread_to_canvas);

}  // namespace pm
