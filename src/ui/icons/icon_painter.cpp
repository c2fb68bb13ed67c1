#include "ui/icons/icon_painter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "doc/edit/stroke_ops.h"
#include "doc/stroke.h"
#include "geom/flatten.h"
#include "ui/icons/icon_tables.h"
#include "ui/lib/range_lists.h"
#include "ui/lib/text_layout.h"
#include "ui/lib/toolkit.h"

namespace pm {

namespace {

// Twice the signed area; positive for clockwise on the screen (y down).
float twice_area(std::span<const ImVec2> p) {
  float a = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const ImVec2 q = p[i], r = p[(i + 1) % p.size()];
    a += q.x * r.y - r.x * q.y;
  }
  return a;
}

float cross(ImVec2 o, ImVec2 a, ImVec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool is_convex(std::span<const ImVec2> p) {
  bool pos = false, neg = false;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const float c = cross(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]);
    pos = pos || c > 0;
    neg = neg || c < 0;
  }
  return !(pos && neg);
}

bool inside_triangle(ImVec2 p, ImVec2 a, ImVec2 b, ImVec2 c) {
  return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

// Fills a clockwise simple polygon. The toolkit fills convex polygons only,
// so a concave one is cut into ears, filled without edge smoothing (smoothed
// triangles would show their shared edges) and given a one-pixel smoothed
// rim instead.
void fill_polygon(ImDrawList& list, std::vector<ImVec2> p, ImU32 color) {
  if (is_convex(p)) {
    list.AddConvexPolyFilled(p.data(), int(p.size()), color);
    return;
  }
  const std::vector<ImVec2> rim = p;
  const ImDrawListFlags flags = list.Flags;
  list.Flags &= ~ImDrawListFlags_AntiAliasedFill;
  while (p.size() > 3) {
    bool cut = false;
    for (std::size_t i = 0; i < p.size() && !cut; ++i) {
      const ImVec2 a = p[(i + p.size() - 1) % p.size()], b = p[i], c = p[(i + 1) % p.size()];
      if (cross(a, b, c) <= 0) continue;  // reflex corner
      bool ear = true;
      for (std::size_t j = 0; j < p.size() && ear; ++j) {
        if (p[j].x == a.x && p[j].y == a.y) continue;
        if (p[j].x == b.x && p[j].y == b.y) continue;
        if (p[j].x == c.x && p[j].y == c.y) continue;
        ear = !inside_triangle(p[j], a, b, c);
      }
      if (!ear) continue;
      const ImVec2 tri[3] = {a, b, c};
      list.AddConvexPolyFilled(tri, 3, color);
      p.erase(p.begin() + std::ptrdiff_t(i));
      cut = true;
    }
    if (!cut) break;  // not simple: fill what is left as it comes
  }
  if (p.size() >= 3) list.AddConvexPolyFilled(p.data(), int(p.size()), color);
  list.Flags = flags;
  list.AddPolyline(rim.data(), int(rim.size()), color, ImDrawFlags_Closed, 1.0f);
}

std::vector<ImVec2> mapped(const IconCanvas& c, std::span<const ImVec2> grid) {
  std::vector<ImVec2> out;
  out.reserve(grid.size());
  for (ImVec2 p : grid) out.push_back(c.map(p));
  return out;
}

// The stroke width in points, or 0 when the stroke is not drawn.
float stroke_points(const IconCanvas& c, float grid_width, ImU32 color) {
  const float w = c.scale() * grid_width;
  if (!(w > 0) || color == 0) return 0;
  return w;
}

IconShape make_shape(IconShape::Kind kind, std::vector<ImVec2> points, float radius, float width,
                     ImU32 color) {
  IconShape s;
  s.kind = kind;
  s.points = std::move(points);
  s.radius = radius;
  s.width = width;
  s.color = color;
  return s;
}

void record(IconCanvas& c, IconShape shape) {
  if (c.trace) c.trace->push_back(std::move(shape));
}

void stroke_path(IconCanvas& c, std::span<const ImVec2> grid, bool closed) {
  std::vector<ImVec2> p = mapped(c, grid);
  const float w = stroke_points(c, c.stroke_width, c.color);
  if (c.list && w > 0 && p.size() >= 2)
    c.list->AddPolyline(p.data(), int(p.size()), c.color, closed ? ImDrawFlags_Closed : ImDrawFlags_None, w);
  record(c, make_shape(closed ? IconShape::Kind::Polygon : IconShape::Kind::Polyline, std::move(p), 0, w,
                       c.color));
}

}  // namespace

float IconCanvas::scale() const { return icon_grid_scale(min, max); }

ImVec2 IconCanvas::map(ImVec2 grid) const { return icon_grid_point(grid, min, max); }

ImU32 fade_icon_color(ImU32 color, float f) {
  const float a = float((color >> IM_COL32_A_SHIFT) & 0xFF);
  const float faded = std::clamp(std::floor(a * f + 0.5f), 0.0f, 255.0f);
  return (color & ~IM_COL32_A_MASK) | (ImU32(faded) << IM_COL32_A_SHIFT);
}

void icon_polyline(IconCanvas& c, std::span<const ImVec2> points) { stroke_path(c, points, false); }

void icon_polygon(IconCanvas& c, std::span<const ImVec2> points) { stroke_path(c, points, true); }

void icon_fill_polygon(IconCanvas& c, std::span<const ImVec2> points, ImU32 color) {
  std::vector<ImVec2> p = mapped(c, points);
  if (c.list && p.size() >= 3 && color != 0) {
    std::vector<ImVec2> clockwise = p;
    if (twice_area(clockwise) < 0) std::reverse(clockwise.begin(), clockwise.end());
    fill_polygon(*c.list, std::move(clockwise), color);
  }
  record(c, make_shape(IconShape::Kind::Fill, std::move(p), 0, 0, color));
}

void icon_fill_triangle(IconCanvas& c, ImVec2 a, ImVec2 b, ImVec2 d) {
  const ImVec2 p[3] = {a, b, d};
  icon_fill_polygon(c, p, c.color);
}

void icon_rect_outline(IconCanvas& c, ImVec2 min, ImVec2 max) {
  // Drawn as a closed path so that the stroke is centred on the edge.
  const ImVec2 corners[4] = {min, {max.x, min.y}, max, {min.x, max.y}};
  std::vector<ImVec2> p = mapped(c, corners);
  const float w = stroke_points(c, c.stroke_width, c.color);
  if (c.list && w > 0) c.list->AddPolyline(p.data(), 4, c.color, ImDrawFlags_Closed, w);
  record(c, make_shape(IconShape::Kind::RectOutline, {p[0], p[2]}, 0, w, c.color));
}

void icon_rect_fill(IconCanvas& c, ImVec2 min, ImVec2 max, ImU32 color) {
  const ImVec2 a = c.map(min), b = c.map(max);
  if (c.list && color != 0) c.list->AddRectFilled(a, b, color);
  record(c, make_shape(IconShape::Kind::RectFill, {a, b}, 0, 0, color));
}

void icon_rect_fill(IconCanvas& c, ImVec2 min, ImVec2 max) { icon_rect_fill(c, min, max, c.color); }

void icon_circle_outline(IconCanvas& c, ImVec2 centre, float radius) {
  const ImVec2 p = c.map(centre);
  const float r = radius * c.scale();
  const float w = stroke_points(c, c.stroke_width, c.color);
  if (c.list && w > 0 && r > 0) c.list->AddCircle(p, r, c.color, 0, w);
  record(c, make_shape(IconShape::Kind::Ring, {p}, r, w, c.color));
}

void icon_circle_fill(IconCanvas& c, ImVec2 centre, float radius) {
  const ImVec2 p = c.map(centre);
  const float r = radius * c.scale();
  if (c.list && r > 0 && c.color != 0) ui::painter_circle_filled(*c.list, p, r, c.color);
  record(c, make_shape(IconShape::Kind::Dot, {p}, r, 0, c.color));
}

void icon_ellipse(IconCanvas& c, float rx, float ry) {
  std::array<ImVec2, 32> p;
  for (int k = 0; k < 32; ++k) {
    const float t = float(k) * 2.0f * std::numbers::pi_v<float> / 32.0f;
    p[std::size_t(k)] = {10 + rx * std::cos(t), 10 + ry * std::sin(t)};
  }
  icon_polygon(c, p);
}

void icon_text(IconCanvas& c, std::string_view text, ImVec2 centre, float size) {
  const ImVec2 p = c.map(centre);
  const float points = size * c.scale();
  std::string shown = ui::apply_text_hook(text);
  if (c.list && points > 0 && c.color != 0 && ImGui::GetCurrentContext()) {
    ui::TextFormat format;
    format.family = "semibold";
    format.size = points;
    format.color = c.color;
    ui::GalleyRef galley = ui::ctx_layout_text(*ImGui::GetCurrentContext(), shown, format);
    const ImVec2 box = galley->size();
    ui::painter_galley(*c.list, ImVec2(p.x - box.x / 2, p.y - box.y / 2), *galley);
  }
  IconShape shape = make_shape(IconShape::Kind::Text, {p}, 0, 0, c.color);
  shape.text = std::move(shown);
  shape.size = points;
  record(c, std::move(shape));
}

void icon_segment(IconCanvas& c, ImVec2 a, ImVec2 b, float width, ImU32 color) {
  const ImVec2 p = c.map(a), q = c.map(b);
  const float w = stroke_points(c, width, color);
  if (c.list && w > 0) c.list->AddLine(p, q, color, w);
  record(c, make_shape(IconShape::Kind::Segment, {p, q}, 0, w, color));
}

void paint_arrow_pointer(IconCanvas& c, bool outline) {
  static const ImVec2 kArrow[7] = {{5, 2.5f}, {5, 16},        {8.4f, 12.8f}, {10.8f, 18},
                                   {13, 17},  {10.6f, 11.9f}, {15, 11.6f}};
  if (outline)
    icon_polygon(c, kArrow);
  else
    icon_fill_polygon(c, kArrow, c.color);
}

namespace {

void paint_into(IconCanvas& c, std::string_view name) {
  if (!std::isfinite(c.scale())) return;
  IconDraw draw = find_icon(name);
  if (!draw) draw = find_icon("format-container");
  draw(c);
}

}  // namespace

void paint_icon(ImDrawList& list, ImVec2 min, ImVec2 max, std::string_view name, ImU32 color) {
  IconCanvas c;
  c.list = &list;
  c.min = min;
  c.max = max;
  c.color = color;
  paint_into(c, name);
}

std::vector<IconShape> trace_icon(ImVec2 min, ImVec2 max, std::string_view name, ImU32 color) {
  std::vector<IconShape> shapes;
  IconCanvas c;
  c.min = min;
  c.max = max;
  c.color = color;
  c.trace = &shapes;
  paint_into(c, name);
  return shapes;
}

bool is_known_icon(std::string_view name) { return find_icon(name) != nullptr; }

void paint_arrowhead_preview(ImDrawList& list, ImVec2 min, std::uint8_t arrowhead, bool start, ImU32 color) {
  if ((color & IM_COL32_A_MASK) == 0) return;
  const double y = min.y + 7.0;
  const Point left{min.x + 6.0, y}, right{min.x + 50.0, y};
  const BezPath path{MoveTo{start ? right : left}, LineTo{start ? left : right}};
  Stroke stroke = default_stroke();
  stroke.weight = 1.5;
  stroke.start = Arrowhead::None;
  stroke.end = arrowhead <= static_cast<std::uint8_t>(Arrowhead::Bar) ? static_cast<Arrowhead>(arrowhead)
                                                                      : Arrowhead::None;
  // Each flattened piece as screen points: closed or open.
  auto pieces = [](const BezPath& p, const std::function<void(std::vector<ImVec2>&, bool closed)>& take) {
    std::vector<ImVec2> pts;
    flatten_elements(p, 0.1, [&](const PathEl& el) {
      if (const auto* m = std::get_if<MoveTo>(&el)) {
        if (pts.size() > 1) take(pts, false);
        pts.assign(1, ImVec2(float(m->p.x), float(m->p.y)));
      } else if (const auto* l = std::get_if<LineTo>(&el)) {
        pts.push_back(ImVec2(float(l->p.x), float(l->p.y)));
      } else if (pts.size() > 1) {
        take(pts, true);
        pts.clear();
      }
    });
    if (pts.size() > 1) take(pts, false);
  };
  pieces(path, [&](std::vector<ImVec2>& pts, bool closed) {
    list.AddPolyline(pts.data(), int(pts.size()), color, closed ? ImDrawFlags_Closed : 0, 1.5f);
  });
  const std::optional<ArrowheadResult> heads = arrowhead_shapes(path, stroke, false);
  if (!heads) return;
  for (const ArrowheadShape& head : heads->heads)
    pieces(head.outline, [&](std::vector<ImVec2>& pts, bool closed) {
      if (head.filled)
        list.AddConvexPolyFilled(pts.data(), int(pts.size()), color);
      else if (head.width > 0)
        list.AddPolyline(pts.data(), int(pts.size()), color, closed ? ImDrawFlags_Closed : 0,
                         float(head.width));
    });
}

}  // namespace pm
