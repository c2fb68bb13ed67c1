#pragma once
// The canvas rulers: the major step and subdivisions for a unit and zoom,
// the ticks and numbers of one ruler, and their painting in the 15-point
// band around the page-view area. Both rulers count from the top-left
// corner of the spread nearest the vertical middle of the view.

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "geom/units.h"
#include "tools/layout/canvas_layout.h"
#include "ui/app_state.h"

namespace pm::canvas {

// How the rulers step in one unit: the base step in points, the points one
// shown unit stands for and the subdivisions tried, finest first.
struct RulerUnit {
  double base_step = 72;
  double points_per_unit = 1;
  std::vector<int> subdivisions;
};
const RulerUnit& ruler_unit(Unit unit);

struct RulerStep {
  double major = 72;     // layout points between numbered ticks
  int subdivisions = 1;  // 1: no minor ticks
};
// Major ticks lie 50 to 160 screen points apart whenever the limits allow.
RulerStep ruler_step(Unit unit, double zoom);

// A number as the ruler writes it: whole when within 1e-6 of one, else with
// one decimal.
std::string ruler_number(double value);

struct RulerTick {
  double screen = 0;  // x of a top-ruler tick, y of a left-ruler tick
  float length = 4;   // 15 major, 7 half, 4 other
  std::optional<std::string> label;
};
// The ticks of one ruler. `zero` is the layout coordinate the ruler counts
// from, `origin` the view origin along the same axis, `screen_start` the
// screen coordinate of the page-view area's edge, and [from, to] the layout
// range to cover (both relative to `zero`).
std::vector<RulerTick> ruler_ticks(Unit unit, double zoom, double zero, double origin, double screen_start,
                                   double from, double to);

// The zero point: the top-left corner of the placement whose extent has its
// vertical middle nearest to `middle_y` (the first of equally near ones).
std::optional<Point> ruler_zero_point(std::span<const SpreadPlacement> placements, double middle_y);

// Paints both rulers (bands, separators, origin cross, ticks, numbers and
// the pointer markers) into `list`, clipped to the canvas area. `pointer`
// is the pointer's latest position, when known.
void draw_rulers(ImDrawList& list, const UiApp& app, const ScreenRect& area, const ScreenRect& rect,
                 std::span<const SpreadPlacement> placements, const CanvasViewRecord* view,
                 std::optional<ImVec2> pointer);

}  // namespace pm::canvas
