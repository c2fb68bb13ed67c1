#pragma once
// The Gradient panel: type, angle and stops of the first selected item's
// gradient fill, with a bar on which stops are selected, dragged, added
// and dragged off. Each edit is one "object.gradient".

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/json/value.h"
#include "color/gradient.h"

namespace pm {

struct UiApp;

// A stop as the panel sends it. Its colour keeps its model: a CMYK colour
// as {"c","m","y","k"} percentages, a grey as {"gray": percent of black},
// an RGB colour as "#rrggbb".
json::Value gradient_stop_json(const GradientStop& stop);
json::Value gradient_stops_json(std::span<const GradientStop> stops);
// A stop colour in its command form (see above).
json::Value gradient_color_json(const Color& color);

// The angle the panel shows for a fill: the vector's when it has one, else
// its angle, else 0.
double gradient_fill_angle(const std::optional<double>& angle,
                           const std::optional<std::array<double, 4>>& vector);

struct GradientDragState {
  std::size_t index = 0;
  float location = 0;
  bool removing = false;
};

void show_gradient_panel(UiApp& app);

}  // namespace pm
