#include "ui/canvas/polylines.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "doc/item.h"
#include "geom/flatten.h"

namespace pm {

namespace {

// The most the transform lengthens any vector: its largest singular value.
double largest_stretch(const Affine& m) {
  double sum = m.a * m.a + m.b * m.b + m.c * m.c + m.d * m.d;
  double det = m.determinant();
  double disc = std::sqrt(std::max(sum * sum - 4 * det * det, 0.0));
  return std::sqrt((sum + disc) / 2);
}

}  // namespace

ImVec2 item_point_to_screen(const CanvasScreenMapping& m, const Affine& item_to_canvas, Point p) {
  Point q = item_to_canvas.apply(p);
  ImVec2 s{static_cast<float>((q.x - m.origin_x) * m.zoom), static_cast<float>((q.y - m.origin_y) * m.zoom)};
  s.x += m.corner_x;
  s.y += m.corner_y;
  std::uint8_t turns = m.turns & 3u;
  if (turns == 0) return s;
  ImVec2 v{s.x - m.centre_x, s.y - m.centre_y};
  switch (turns) {
    case 1:
      v = {-v.y, v.x};
      break;
    case 2:
      v = {-v.x, -v.y};
      break;
    default:
      v = {v.y, -v.x};
      break;
  }
  return {v.x + m.centre_x, v.y + m.centre_y};
}

void append_flattened_element(PolylineCollector& c, const PathEl& element) {
  if (const auto* move = std::get_if<MoveTo>(&element)) {
    if (c.current.size() >= 2) c.finished.push_back(std::move(c.current));
    c.current.clear();
    c.current.push_back(item_point_to_screen(c.mapping, c.item_to_canvas, move->p));
  } else if (const auto* line = std::get_if<LineTo>(&element)) {
    c.current.push_back(item_point_to_screen(c.mapping, c.item_to_canvas, line->p));
  } else if (std::holds_alternative<ClosePath>(element)) {
    if (!c.current.empty()) c.current.push_back(c.current.front());
  }
}

std::vector<ScreenPolyline> item_screen_polylines(const Item& item, const CanvasScreenMapping& mapping,
                                                  const Affine& spread_to_canvas) {
  PolylineCollector collector{mapping, affine_multiply(spread_to_canvas, item.xf), {}, {}};
  // A quarter of a screen pixel, in canvas points, then in item points: the
  // path is flattened before the item's own scaling reaches it.
  double tolerance = 0.25 / std::max(mapping.zoom, 0.01);
  double stretch = largest_stretch(collector.item_to_canvas);
  if (std::isfinite(stretch) && stretch > 1e-12) tolerance /= stretch;
  flatten_elements(path_elements(item.path), tolerance,
                   [&](const PathEl& element) { append_flattened_element(collector, element); });
  if (collector.current.size() >= 2) collector.finished.push_back(std::move(collector.current));
  return std::move(collector.finished);
}

}  // namespace pm
