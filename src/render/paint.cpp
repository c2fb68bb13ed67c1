// Fill paints, gradients and item strokes.
#include "images/paint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "doc/document.h"
#include "doc/edit/stroke_ops.h"
#include "render/page_renderer_p.h"

namespace pm {

RasterPaint color_paint(const Color& color, float opacity) {
  const PaintColor c = paint_color(color, opacity);
  return RasterPaint::solid({c[0], c[1], c[2], c[3]});
}

std::optional<RasterPaint> swatch_paint(std::span<const Swatch> swatches, std::string_view name, float tint,
                                        float opacity) {
  const auto color = resolve_swatch_color(swatches, name, tint);
  if (!color) return std::nullopt;
  return color_paint(*color, opacity);
}

BezPath rect_elements(const Rect& r) {
  return {MoveTo{{r.x0, r.y0}}, LineTo{{r.x1, r.y0}}, LineTo{{r.x1, r.y1}}, LineTo{{r.x0, r.y1}},
          ClosePath{}};
}

Rect map_rect(const Affine& m, const Rect& r) {
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const Point p : {Point{r.x0, r.y0}, Point{r.x1, r.y0}, Point{r.x0, r.y1}, Point{r.x1, r.y1}}) {
    const Point q = m.apply(p);
    if (!std::isnan(q.x)) x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
    if (!std::isnan(q.y)) y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
  }
  return {x0, y0, x1, y1};
}

bool overlaps(const Rect& a, const Rect& b) {
  return a.x0 < b.x1 && a.y0 < b.y1 && b.x0 < a.x1 && b.y0 < a.y1;
}

bool set_fill_paint(RasterContext& ctx, std::span<const Swatch> swatches, const Fill& fill,
                    const Rect& bounds) {
  const auto sw =
      std::find_if(swatches.begin(), swatches.end(), [&](const Swatch& s) { return s.name == fill.swatch; });
  if (sw != swatches.end())
    if (const auto* g = std::get_if<SwatchGradient>(&sw->value)) {
      RasterPaint paint;
      for (const RgbStop& s : gradient_rgb_stops(g->gradient)) {
        const PaintColor c = paint_color(s.color, s.opacity);
        paint.stops.push_back({s.offset, {c[0], c[1], c[2], c[3]}});
      }
      if (paint.stops.empty()) return false;
      const Point c{(bounds.x0 + bounds.x1) / 2, (bounds.y0 + bounds.y1) / 2};
      const double w = bounds.width(), h = bounds.height();
      if (g->gradient.kind == GradientKind::Radial) {
        paint.kind = RasterPaint::Kind::Radial;
        if (const auto& v = fill.gradientVector) {
          paint.p0 = {(*v)[0], (*v)[1]};
          paint.r1 = std::max(std::hypot((*v)[2] - (*v)[0], (*v)[3] - (*v)[1]), 0.001);
        } else {
          paint.p0 = c;
          paint.r1 = std::max(w, h) / 2;
        }
      } else {
        paint.kind = RasterPaint::Kind::Linear;
        if (const auto& v = fill.gradientVector) {
          paint.p0 = {(*v)[0], (*v)[1]};
          paint.p1 = {(*v)[2], (*v)[3]};
        } else {
          const double t = fill.gradientAngle.value_or(0.0) * std::numbers::pi / 180;
          const double half = (std::abs(std::cos(t)) * w + std::abs(std::sin(t)) * h) / 2;
          const Point d{half * std::cos(t), -half * std::sin(t)};
          paint.p0 = {c.x - d.x, c.y - d.y};
          paint.p1 = {c.x + d.x, c.y + d.y};
        }
      }
      ctx.set_paint(std::move(paint));
      return true;
    }
  auto paint = swatch_paint(swatches, fill.swatch, fill.tint);
  if (!paint) return false;
  ctx.set_paint(std::move(*paint));
  return true;
}

namespace {

RasterJoin join_of(Join j) {
  return j == Join::Round ? RasterJoin::Round : j == Join::Bevel ? RasterJoin::Bevel : RasterJoin::Miter;
}
RasterCap cap_of(Cap c) {
  return c == Cap::Round ? RasterCap::Round : c == Cap::Projecting ? RasterCap::Square : RasterCap::Butt;
}

bool paint_all_closed(const PathData& path) {
  return !path.subpaths.empty() &&
         std::all_of(path.subpaths.begin(), path.subpaths.end(), [](const SubPath& s) { return s.closed; });
}

}  // namespace

void draw_item_stroke(RasterContext& ctx, const DrawContext& dc, const Item& item, const BezPath& path,
                      const Affine& world) {
  const Document& doc = *dc.document;
  const Stroke& s = item.stroke;
  const auto color = resolve_swatch_color(doc.swatches, s.swatch, s.tint);
  if (!color) return;
  RasterStroke base{s.weight, s.miterLimit, join_of(s.join), cap_of(s.cap), cap_of(s.cap), {}};
  RasterStroke style = base;
  const StrokeType type = resolve_stroke_type(doc, s.type);
  style.dashes = stroke_dashes(type, s.weight);
  if (std::holds_alternative<StrokeDotted>(type)) style.startCap = style.endCap = RasterCap::Round;
  const Affine xf = dc.transform * world;
  ctx.set_transform(xf);
  const RasterPaint stroke_paint = color_paint(*color, 1);
  ctx.set_paint(stroke_paint);
  const bool closed = paint_all_closed(item.path);
  BezPath to_stroke = path;
  std::vector<ArrowheadShape> heads;
  if (auto a = arrowhead_shapes(path, s, closed)) {
    to_stroke = std::move(a->path);
    heads = std::move(a->heads);
  }
  const bool solid = std::holds_alternative<StrokeSolid>(type);
  if (!solid) {
    if (const auto gap = resolve_swatch_color(doc.swatches, s.gapSwatch, s.gapTint);
        gap && (s.align == StrokeAlign::Center || !closed)) {
      const bool multiply = dc.options->overprintPreview &&
                            (s.gapOverprint || (s.gapSwatch == "[Black]" && s.gapTint >= 0.999f &&
                                                doc.settings.overprintBlack));
      if (multiply) {
        ctx.set_transform({});
        ctx.push_layer(LayerOptions{std::nullopt, Compose::SourceOver, 1, 1, {}});
        ctx.set_transform(xf);
      }
      ctx.set_paint(color_paint(*gap, 1));
      ctx.stroke_path(to_stroke, base);
      if (multiply) ctx.pop_layer();
      ctx.set_paint(stroke_paint);
    }
  }
  if (auto outline = styled_stroke_outline(type, to_stroke, s.weight, 0.05 * dc.pixelSize)) {
    ctx.fill_path(*outline);
  } else if (s.align == StrokeAlign::Center || !closed) {
    ctx.stroke_path(to_stroke, style);
  } else if (s.align == StrokeAlign::Outside) {
    RasterStroke twice = style;
    twice.width *= 2;
    ctx.push_layer({});
    ctx.stroke_path(to_stroke, twice);
    ctx.push_layer(LayerOptions{std::nullopt, Compose::DestinationOut, 0, 1, {}});
    ctx.fill_path(to_stroke);
    ctx.pop_layer();
    ctx.pop_layer();
  } else {
    RasterStroke twice = style;
    twice.width *= 2;
    ctx.push_layer(LayerOptions{to_stroke, Compose::SourceOver, 0, 1, {}});
    ctx.stroke_path(to_stroke, twice);
    ctx.pop_layer();
  }
  for (const ArrowheadShape& h : heads) {
    if (h.filled)
      ctx.fill_path(h.outline);
    else
      ctx.stroke_path(h.outline,
                      RasterStroke{h.width, 4, RasterJoin::Miter, RasterCap::Round, RasterCap::Round, {}});
  }
}

}  // namespace pm
