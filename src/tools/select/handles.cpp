#include "tools/select/handles.h"

#include <array>
#include <cmath>

#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "tools/lib/services.h"

namespace pm {
namespace {

constexpr double kHandlePixels = 5;
constexpr double kRotateInnerPixels = 5;
constexpr double kRotateOuterPixels = 18;
constexpr double kTiny = 1e-9;

using H = SelectionHandle;

bool is_corner(H h) {
  return h == H::TopLeft || h == H::TopRight || h == H::BottomRight || h == H::BottomLeft;
}

// A box of size w × h that keeps, per handle, the sides of `from` that the
// drag does not move: the handle's opposite corner or edge.
Rect keep_opposite_sides(const Rect& from, H handle, double w, double h) {
  switch (handle) {
    case H::TopLeft:
    case H::TopMiddle:
      return {from.x1 - w, from.y1 - h, from.x1, from.y1};
    case H::TopRight:
      return {from.x0, from.y1 - h, from.x0 + w, from.y1};
    case H::MiddleRight:
    case H::BottomRight:
    case H::BottomMiddle:
      return {from.x0, from.y0, from.x0 + w, from.y0 + h};
    case H::BottomLeft:
    case H::MiddleLeft:
      return {from.x1 - w, from.y0, from.x1, from.y0 + h};
  }
  return from;
}

bool has_area(const Rect& r) { return r.width() > kTiny && r.height() > kTiny; }

// fmax that ignores a NaN operand.
double largest(double a, double b, double c) { return std::fmax(std::fmax(a, b), c); }

}  // namespace

Point handle_point(const Rect& box, SelectionHandle handle) {
  const double cx = (box.x0 + box.x1) / 2;
  const double cy = (box.y0 + box.y1) / 2;
  switch (handle) {
    case H::TopLeft:
      return {box.x0, box.y0};
    case H::TopMiddle:
      return {cx, box.y0};
    case H::TopRight:
      return {box.x1, box.y0};
    case H::MiddleRight:
      return {box.x1, cy};
    case H::BottomRight:
      return {box.x1, box.y1};
    case H::BottomMiddle:
      return {cx, box.y1};
    case H::BottomLeft:
      return {box.x0, box.y1};
    case H::MiddleLeft:
      return {box.x0, cy};
  }
  return {box.x0, box.y0};
}

ToolCursor handle_cursor(SelectionHandle handle) {
  switch (handle) {
    case H::TopLeft:
    case H::BottomRight:
      return ToolCursor::ResizeNwSe;
    case H::TopMiddle:
    case H::BottomMiddle:
      return ToolCursor::ResizeVertical;
    case H::TopRight:
    case H::BottomLeft:
      return ToolCursor::ResizeNeSw;
    case H::MiddleRight:
    case H::MiddleLeft:
      return ToolCursor::ResizeHorizontal;
  }
  return ToolCursor::Arrow;
}

SelectionHandle turn_handle(SelectionHandle handle, std::uint8_t quarter_turns) {
  // Each quarter turn clockwise shifts the handle numbers by two.
  const int n = (static_cast<int>(handle) - 2 * (quarter_turns % 4) + 8) % 8;
  return static_cast<SelectionHandle>(n);
}

std::optional<SelectionHandle> handle_at(const ToolContext& ctx, Point point) {
  const std::optional<Rect> bounds = selection_canvas_bounds(ctx);
  if (!bounds) return std::nullopt;
  const double r = ctx.px(kHandlePixels);
  for (int n = 0; n < 8; ++n) {
    const auto h = static_cast<SelectionHandle>(n);
    const Point c = handle_point(*bounds, h);
    if (std::fabs(point.x - c.x) <= r && std::fabs(point.y - c.y) <= r) return h;
  }
  return std::nullopt;
}

std::optional<Point> rotation_zone_at(const ToolContext& ctx, Point point) {
  const std::optional<Rect> bounds = selection_canvas_bounds(ctx);
  if (!bounds) return std::nullopt;
  const Rect& b = *bounds;
  const bool outside = point.x < b.x0 || point.x > b.x1 || point.y < b.y0 || point.y > b.y1;
  if (!outside) return std::nullopt;
  const double inner = ctx.px(kRotateInnerPixels);
  const double outer = ctx.px(kRotateOuterPixels);
  for (const Point corner : {Point{b.x0, b.y0}, Point{b.x1, b.y0}, Point{b.x1, b.y1}, Point{b.x0, b.y1}}) {
    const double d = std::hypot(point.x - corner.x, point.y - corner.y);
    if (d > inner && d <= outer) return Point{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
  }
  return std::nullopt;
}

Rect resize_rect(const Rect& start, SelectionHandle handle, Point point, bool proportional,
                 bool from_centre) {
  Rect box = start;
  switch (handle) {
    case H::TopLeft:
      box.x0 = point.x;
      box.y0 = point.y;
      break;
    case H::TopMiddle:
      box.y0 = point.y;
      break;
    case H::TopRight:
      box.x1 = point.x;
      box.y0 = point.y;
      break;
    case H::MiddleRight:
      box.x1 = point.x;
      break;
    case H::BottomRight:
      box.x1 = point.x;
      box.y1 = point.y;
      break;
    case H::BottomMiddle:
      box.y1 = point.y;
      break;
    case H::BottomLeft:
      box.x0 = point.x;
      box.y1 = point.y;
      break;
    case H::MiddleLeft:
      box.x0 = point.x;
      break;
  }

  if (proportional && has_area(start)) {
    const double sx = box.width() / start.width();
    const double sy = box.height() / start.height();
    double t = sy;
    if (handle == H::MiddleRight || handle == H::MiddleLeft)
      t = sx;
    else if (is_corner(handle) && std::fabs(sx) > std::fabs(sy))
      t = sx;
    box = keep_opposite_sides(box, handle, start.width() * t, start.height() * t);
  }

  if (from_centre) {
    const Point c{(start.x0 + start.x1) / 2, (start.y0 + start.y1) / 2};
    double hw = 0;
    double hh = 0;
    switch (handle) {
      case H::TopMiddle:
        hw = start.width() / 2;
        hh = c.y - box.y0;
        break;
      case H::BottomMiddle:
        hw = start.width() / 2;
        hh = box.y1 - c.y;
        break;
      case H::MiddleRight:
        hw = box.x1 - c.x;
        hh = start.height() / 2;
        break;
      case H::MiddleLeft:
        hw = c.x - box.x0;
        hh = start.height() / 2;
        break;
      default:
        hw = largest(std::fabs(box.width() / 2), std::fabs(c.x - box.x0), std::fabs(box.x1 - c.x));
        hh = largest(std::fabs(box.height() / 2), std::fabs(c.y - box.y0), std::fabs(box.y1 - c.y));
        break;
    }
    box = {c.x - hw, c.y - hh, c.x + hw, c.y + hh};
  }
  return box;
}

bool resize_follows_width(SelectionHandle handle, const Rect& start, const Rect& free_box) {
  if (handle == H::MiddleRight || handle == H::MiddleLeft) return true;
  if (handle == H::TopMiddle || handle == H::BottomMiddle) return false;
  if (start.width() <= kTiny || start.height() <= kTiny) return true;
  return std::fabs(free_box.width() / start.width()) > std::fabs(free_box.height() / start.height());
}

EdgeSnapFlags handle_snap_edges(SelectionHandle handle) {
  EdgeSnapFlags f;
  f.left = handle == H::TopLeft || handle == H::BottomLeft || handle == H::MiddleLeft;
  f.right = handle == H::TopRight || handle == H::MiddleRight || handle == H::BottomRight;
  f.top = handle == H::TopLeft || handle == H::TopMiddle || handle == H::TopRight;
  f.bottom = handle == H::BottomRight || handle == H::BottomMiddle || handle == H::BottomLeft;
  return f;
}

std::pair<double, double> stroke_allowance(const Document& doc, const Selection& selection) {
  if (selection.items.size() != 1) return {0, 0};
  const Shared<Item> item = item_by_id(doc, selection.items.front());
  if (!item) return {0, 0};
  const Rect plain = item_bounds(*item);
  const Rect stroked = item_stroke_bounds(*item);
  const auto positive = [](double v) { return std::isfinite(v) && v > 0 ? v : 0.0; };
  return {positive(stroked.width() - plain.width()), positive(stroked.height() - plain.height())};
}

Rect apply_resize_snap(const Rect& box, const Rect& start, SelectionHandle handle, bool proportional,
                       bool from_centre, bool follows_width, SnapEdges x_edges, SnapEdges y_edges,
                       const SnapOutcome& outcome) {
  const double dx = outcome.dx;
  const double dy = outcome.dy;
  if (!from_centre) {
    Rect r = box;
    if (std::isfinite(dx)) {
      if (x_edges.start && x_edges.end) {
        r.x0 -= dx;
        r.x1 += dx;
      } else if (x_edges.start) {
        r.x0 += dx;
      } else if (x_edges.end) {
        r.x1 += dx;
      }
    }
    if (std::isfinite(dy)) {
      if (y_edges.start && y_edges.end) {
        r.y0 -= dy;
        r.y1 += dy;
      } else if (y_edges.start) {
        r.y0 += dy;
      } else if (y_edges.end) {
        r.y1 += dy;
      }
    }
    if (proportional && has_area(start)) {
      const double m = follows_width ? r.width() / start.width() : r.height() / start.height();
      if (std::isfinite(m)) r = keep_opposite_sides(r, handle, start.width() * m, start.height() * m);
    }
    return r;
  }

  // From the centre both sides move, so an edge correction counts twice.
  const auto change = [](const std::optional<double>& matched, double d, SnapEdges edges) {
    if (matched && std::isfinite(*matched)) return *matched;
    if (!std::isfinite(d)) return 0.0;
    if (edges.end && !edges.start) return 2 * d;
    if (edges.start && !edges.end) return -2 * d;
    return 0.0;
  };
  double w = box.width() + change(outcome.width_change, dx, x_edges);
  double h = box.height() + change(outcome.height_change, dy, y_edges);
  if (proportional && has_area(start)) {
    if (follows_width) {
      const double scaled = w / start.width() * start.height();
      if (std::isfinite(scaled)) h = scaled;
    } else {
      const double scaled = h / start.height() * start.width();
      if (std::isfinite(scaled)) w = scaled;
    }
  }
  if (!std::isfinite(w) || !std::isfinite(h)) return box;
  const Point c{(start.x0 + start.x1) / 2, (start.y0 + start.y1) / 2};
  return {c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y + h / 2};
}

std::optional<double> normalize_angle(double degrees) {
  if (!std::isfinite(degrees)) return std::nullopt;
  double r = std::fmod(degrees, 360.0);
  if (r < 0) r += 360;
  if (r > 180) r -= 360;
  if (r <= -179.999999999) r = 180;
  if (!std::isfinite(r)) return std::nullopt;
  return r;
}

std::optional<double> rotation_to_reach(double a, double b, double c) {
  const double turn = b - a;
  if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || !std::isfinite(turn))
    return std::nullopt;
  const double k = std::round((c - turn) / 360.0);
  const double v = turn + 360.0 * k;
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace pm
