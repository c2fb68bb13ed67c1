// Item effects: outer glow and drop shadow beneath the item, basic,
// directional and gradient feathers on it, inner shadow, inner glow, satin
// and bevel over it. In a context with worker threads every filtered pass is
// drawn in a private single-threaded context and painted back as an image,
// so no band ever blurs across its neighbour's pixels.
#include <algorithm>
#include <cmath>
#include <functional>

#include "doc/document.h"
#include "images/paint.h"
#include "render/page_renderer_p.h"

namespace pm {

namespace {

constexpr double kRad = 0.017453292519943295;

bool effect_paths_closed(const PathData& path) {
  return !path.subpaths.empty() &&
         std::all_of(path.subpaths.begin(), path.subpaths.end(), [](const SubPath& s) { return s.closed; });
}

Rect outline_box(const BezPath& outline) { return path_bounds(elements_to_path(outline)).value_or(Rect{}); }

BezPath transformed(const BezPath& path, const Affine& m) {
  BezPath out;
  out.reserve(path.size());
  for (const PathEl& el : path)
    std::visit(
        [&](const auto& e) {
          using T = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<T, MoveTo>)
            out.emplace_back(MoveTo{m.apply(e.p)});
          else if constexpr (std::is_same_v<T, LineTo>)
            out.emplace_back(LineTo{m.apply(e.p)});
          else if constexpr (std::is_same_v<T, QuadTo>)
            out.emplace_back(QuadTo{m.apply(e.c), m.apply(e.p)});
          else if constexpr (std::is_same_v<T, CurveTo>)
            out.emplace_back(CurveTo{m.apply(e.c1), m.apply(e.c2), m.apply(e.p)});
          else
            out.emplace_back(ClosePath{});
        },
        el);
  return out;
}

Rect grow(const Rect& r, double g) { return {r.x0 - g, r.y0 - g, r.x1 + g, r.y1 + g}; }

LayerOptions plain() { return {}; }
LayerOptions compose(Compose c, std::uint8_t blend = 0) {
  return LayerOptions{std::nullopt, c, blend, 1, {}};
}
LayerOptions blur(double sigma) {
  LayerOptions o;
  o.filter = {RasterFilter::Kind::Blur, std::max(sigma, 0.0), {}};
  return o;
}
LayerOptions clip(const BezPath& path) { return LayerOptions{path, Compose::SourceOver, 0, 1, {}}; }

RasterStroke round_stroke(double width) {
  return RasterStroke{width, 4, RasterJoin::Round, RasterCap::Round, RasterCap::Round, {}};
}

using Pass = std::function<void(RasterContext&, const DrawContext&)>;

// Runs a pass directly, or, in a threaded context, offscreen over the device
// box of `e` (spread coordinates) with room for the blur.
void route(PageRenderer&, RasterContext& ctx, const DrawContext& dc, const Rect& e, double sigma,
           const Pass& pass) {
  if (!dc.threaded) {
    pass(ctx, dc);
    return;
  }
  const Rect d = map_rect(dc.transform, e);
  const double mp = std::max(sigma, 0.0) * 3 / dc.pixelSize + 2;
  const double lx = std::max(d.x0 - mp, -mp), ly = std::max(d.y0 - mp, -mp);
  double ux = std::min(d.x1 + mp, ctx.width() + mp), uy = std::min(d.y1 + mp, ctx.height() + mp);
  ux = std::max(ux, lx);
  uy = std::max(uy, ly);
  const double ox = std::floor(lx), oy = std::floor(ly);
  const double w = std::min(std::ceil(ux) - ox, double{kMaxRenderSide});
  const double h = std::min(std::ceil(uy) - oy, double{kMaxRenderSide});
  if (!(w >= 1) || !(h >= 1)) return;
  RasterContext off(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), 0);
  DrawContext odc = dc;
  odc.transform = Affine::translate(-ox, -oy) * dc.transform;
  odc.threaded = false;
  pass(off, odc);
  const Pixmap pixels = off.render();
  ctx.set_transform(Affine::translate(ox, oy));
  RasterPaint paint;
  paint.kind = RasterPaint::Kind::Image;
  paint.image = raster_image_from(pixels);
  paint.bilinear = false;
  ctx.set_paint(std::move(paint));
  ctx.set_paint_transform({});
  ctx.fill_rect({0, 0, w, h});
  ctx.set_transform({});
}

struct Inputs {
  PageRenderer& renderer;
  const Item& item;
  const BezPath& outline;
  const Affine& x;
  const std::optional<std::string>& label;
};

void inner_effect(const Inputs& in, RasterContext& ctx, const DrawContext& dc, const Rect& r, double dx,
                  double dy, double sigma, double choke, const RasterPaint& color, std::uint8_t blend) {
  route(in.renderer, ctx, dc, r, sigma, [&](RasterContext& c, const DrawContext& d) {
    const Affine& t = d.transform;
    c.set_transform(t * in.x);
    c.push_layer(clip(in.outline));
    if (blend != 0) {
      c.set_transform({});
      c.push_layer(compose(Compose::SourceOver, blend));
    }
    c.set_transform(t);
    c.push_layer(blur(sigma));
    const Affine moved = Affine::translate(dx, dy) * in.x;
    const double g = std::hypot(dx, dy) + 4 * sigma + choke + 4 * d.pixelSize;
    BezPath hole = rect_elements(grow(map_rect(moved, outline_box(in.outline)), g));
    const BezPath shape = transformed(in.outline, moved);
    hole.insert(hole.end(), shape.begin(), shape.end());
    c.set_paint(color);
    c.fill_path(hole, true);
    if (choke > 0) c.stroke_path(hole, round_stroke(2 * choke));
    c.pop_layer();
    if (blend != 0) c.pop_layer();
    c.pop_layer();
  });
}

}  // namespace

void draw_item_layers(PageRenderer& renderer, RasterContext& ctx, const DrawContext& dc, const Item& item,
                      const BezPath& outline, const Affine& world,
                      const std::optional<std::string>& page_label) {
  const Document& doc = *dc.document;
  const Effects& fx = item.effects;
  const Inputs in{renderer, item, outline, world, page_label};
  const Affine& T = dc.transform;
  const Affine& X = world;

  const Stroke& st = item.stroke;
  double m0 = 0;
  if (st.swatch != "[None]" && st.weight > 0)
    m0 = (st.start != Arrowhead::None || st.end != Arrowhead::None) ? std::max(st.weight, 0.5) * 5.5
                                                                    : st.weight;
  const Rect R = grow(map_rect(X, outline_box(outline)), m0 + 1);
  const bool fill_or_graphic = item.fill.swatch != "[None]" || std::holds_alternative<Graphic>(item.content);
  auto light = [&](bool global, double angle) { return (global ? doc.settings.globalLight : angle) * kRad; };
  auto paint_of = [&](const std::string& swatch, float opacity) {
    return swatch_paint(doc.swatches, swatch, 1.0f, std::clamp(opacity, 0.0f, 1.0f));
  };

  // Outer effects: the glow, then the shadow over it.
  struct Outer {
    std::string swatch;
    double dx, dy, size, spread;
    float opacity;
  };
  std::vector<Outer> outer;
  if (fx.outerGlow.on)
    outer.push_back({fx.outerGlow.color, 0, 0, fx.outerGlow.size, fx.outerGlow.spread, fx.outerGlow.opacity});
  if (fx.dropShadow.on) {
    const double a = light(fx.dropShadow.globalLight, fx.dropShadow.angle);
    outer.push_back({fx.dropShadow.color, -std::cos(a) * fx.dropShadow.distance,
                     std::sin(a) * fx.dropShadow.distance, fx.dropShadow.size, fx.dropShadow.spread,
                     fx.dropShadow.opacity});
  }
  for (const Outer& o : outer) {
    const auto color = resolve_swatch_color(doc.swatches, o.swatch, 1.0f);
    if (!color) continue;
    const double spread = std::clamp(o.spread / 100, 0.0, 1.0);
    const double g = std::max(o.size, 0.0) * spread;
    const double sigma = std::max(std::max(o.size, 0.0) * (1 - spread) * 0.5, 0.0);
    const PaintColor p = paint_color(*color, std::clamp(o.opacity, 0.0f, 1.0f));
    Rect e = R;
    e = grow(Rect{e.x0 + o.dx, e.y0 + o.dy, e.x1 + o.dx, e.y1 + o.dy}, g);
    route(renderer, ctx, dc, e, sigma, [&](RasterContext& c, const DrawContext& d) {
      const Affine shifted = d.transform * Affine::translate(o.dx, o.dy);
      c.set_transform(shifted);
      LayerOptions layer;
      layer.filter = {RasterFilter::Kind::Shadow, sigma, {p[0], p[1], p[2], p[3]}};
      c.push_layer(layer);
      DrawContext sd = d;
      sd.transform = shifted;
      draw_frame_content(renderer, c, sd, item, outline, X, page_label);
      if (g > 0 && fill_or_graphic) {
        c.set_transform(shifted * X);
        c.set_paint(RasterPaint::solid({0, 0, 0, 1}));
        c.stroke_path(outline,
                      RasterStroke{2 * g, 4, RasterJoin::Round, RasterCap::Round, RasterCap::Round, {}});
      }
      c.pop_layer();
    });
  }

  const auto& df = fx.directionalFeather;
  const bool directional =
      df.on && std::any_of(df.widths.begin(), df.widths.end(), [](double w) { return w > 0; });
  const bool feather_group = directional || fx.gradientFeather.on;
  if (feather_group) {
    ctx.set_transform({});
    ctx.push_layer(plain());
  }
  const bool closed = effect_paths_closed(item.path);
  if (fx.feather > 0 && closed) {
    const double w = fx.feather, sigma = std::max(0.25 * w, 0.0);
    route(renderer, ctx, dc, R, sigma, [&](RasterContext& c, const DrawContext& d) {
      c.set_transform(d.transform * X);
      c.push_layer(clip(outline));
      draw_frame_content(renderer, c, d, item, outline, X, page_label);
      c.set_transform({});
      c.push_layer(compose(Compose::DestinationIn));
      c.set_transform(d.transform);
      c.push_layer(blur(sigma));
      c.set_transform(d.transform * X);
      c.set_paint(RasterPaint::solid({0, 0, 0, 1}));
      c.fill_path(outline);
      c.set_transform({});
      c.push_layer(compose(Compose::DestinationOut));
      c.set_transform(d.transform * X);
      c.stroke_path(outline, round_stroke(w));
      for (int i = 0; i < 4; ++i) c.pop_layer();
    });
  } else {
    draw_frame_content(renderer, ctx, dc, item, outline, X, page_label);
  }
  const Rect B = path_bounds(item.path).value_or(Rect{});
  if (directional) {
    for (int side = 0; side < 4; ++side) {
      const double d = df.widths[static_cast<std::size_t>(side)];
      if (!(d > 0)) continue;
      Point s, e;
      switch (side) {
        case 0:
          s = {B.x0, B.y0}, e = {B.x0, B.y0 + d};
          break;
        case 1:
          s = {B.x0, B.y0}, e = {B.x0 + d, B.y0};
          break;
        case 2:
          s = {B.x0, B.y1}, e = {B.x0, B.y1 - d};
          break;
        default:
          s = {B.x1, B.y0}, e = {B.x1 - d, B.y0};
          break;
      }
      ctx.set_transform({});
      ctx.push_layer(compose(Compose::DestinationIn));
      ctx.set_transform(T * X);
      RasterPaint ramp;
      ramp.kind = RasterPaint::Kind::Linear;
      ramp.p0 = s;
      ramp.p1 = e;
      ramp.stops = {{0, {0, 0, 0, 0}}, {1, {0, 0, 0, 1}}};
      ctx.set_paint(std::move(ramp));
      ctx.fill_rect(grow(B, 4));
      ctx.set_paint_transform({});
      ctx.pop_layer();
    }
  }
  if (fx.gradientFeather.on) {
    const auto& gf = fx.gradientFeather;
    const Point c{(B.x0 + B.x1) / 2, (B.y0 + B.y1) / 2};
    Point from, to;
    bool radial = gf.radial;
    if (gf.vector) {
      from = {(*gf.vector)[0], (*gf.vector)[1]};
      to = {(*gf.vector)[2], (*gf.vector)[3]};
    } else if (gf.radial) {
      from = c;
      to = {c.x + std::max(B.width(), B.height()) * 0.5, c.y};
    } else {
      const double a = gf.angle * kRad;
      const double half = (std::abs(std::cos(a)) * B.width() + std::abs(std::sin(a)) * B.height()) * 0.5;
      from = {c.x - half * std::cos(a), c.y + half * std::sin(a)};
      to = {c.x + half * std::cos(a), c.y - half * std::sin(a)};
    }
    const auto alpha = [](float v) {
      return static_cast<float>(std::round(std::clamp(v, 0.0f, 1.0f) * 255) / 255);
    };
    RasterPaint ramp;
    ramp.kind = radial ? RasterPaint::Kind::Radial : RasterPaint::Kind::Linear;
    ramp.p0 = from;
    ramp.p1 = to;
    ramp.r1 = std::max(std::hypot(to.x - from.x, to.y - from.y), 0.001);
    ramp.stops = {{0, {0, 0, 0, alpha(gf.start)}}, {1, {0, 0, 0, alpha(gf.end)}}};
    ctx.set_transform({});
    ctx.push_layer(compose(Compose::DestinationIn));
    ctx.set_transform(T * X);
    ctx.set_paint(std::move(ramp));
    Rect area = B;
    if (std::abs(X.determinant()) > 1e-12)
      if (const auto inv = affine_invert(X)) area = map_rect(*inv, R);
    ctx.fill_rect(grow(area, 4));
    ctx.set_paint_transform({});
    ctx.pop_layer();
  }
  if (feather_group) ctx.pop_layer();
  if (!closed) return;

  if (fx.innerShadow.on)
    if (auto p = paint_of(fx.innerShadow.color, fx.innerShadow.opacity)) {
      const auto& is = fx.innerShadow;
      const double a = light(is.globalLight, is.angle);
      const double choke = std::clamp(is.choke / 100, 0.0, 1.0);
      inner_effect(in, ctx, dc, R, -std::cos(a) * is.distance, std::sin(a) * is.distance,
                   (1 - choke) * std::max(is.size, 0.0) * 0.5, std::max(is.size, 0.0) * choke, *p, 0);
    }
  if (fx.innerGlow.on)
    if (auto p = paint_of(fx.innerGlow.color, fx.innerGlow.opacity)) {
      const auto& ig = fx.innerGlow;
      const double choke = std::clamp(ig.choke / 100, 0.0, 1.0);
      const double sigma = (1 - choke) * std::max(ig.size, 0.0) * 0.5;
      const double chokeWidth = std::max(ig.size, 0.0) * choke;
      if (ig.center) {
        route(renderer, ctx, dc, R, sigma, [&](RasterContext& c, const DrawContext& d) {
          c.set_transform(d.transform * X);
          c.push_layer(clip(outline));
          c.set_transform({});
          c.push_layer(compose(Compose::SourceOver, 2));
          c.set_transform(d.transform);
          c.push_layer(blur(sigma));
          c.set_transform(d.transform * X);
          c.set_paint(*p);
          c.fill_path(outline);
          c.set_transform({});
          c.push_layer(compose(Compose::DestinationOut));
          c.set_transform(d.transform * X);
          c.set_paint(RasterPaint::solid({0, 0, 0, 1}));
          c.stroke_path(outline, round_stroke(2 * std::max(ig.size - chokeWidth, 0.5)));
          for (int i = 0; i < 4; ++i) c.pop_layer();
        });
      } else {
        inner_effect(in, ctx, dc, R, 0, 0, sigma, chokeWidth, *p, 2);
      }
    }
  if (fx.satin.on)
    if (auto p = paint_of(fx.satin.color, fx.satin.opacity)) {
      const auto& sa = fx.satin;
      const double a = sa.angle * kRad;
      const double dx = -std::cos(a) * sa.distance * 0.5, dy = std::sin(a) * sa.distance * 0.5;
      const double sigma = std::max(sa.size, 0.0) * 0.5;
      route(renderer, ctx, dc, R, sigma, [&](RasterContext& c, const DrawContext& d) {
        const Affine& t = d.transform;
        c.set_transform(t * X);
        c.push_layer(clip(outline));
        c.set_transform({});
        c.push_layer(compose(Compose::SourceOver, 1));
        c.set_transform(t);
        c.push_layer(blur(sigma));
        if (sa.invert) {
          c.set_transform(t * X);
          c.set_paint(*p);
          c.fill_path(outline);
          c.set_transform({});
          c.push_layer(compose(Compose::DestinationOut));
        } else {
          c.set_transform({});
          c.push_layer(plain());
        }
        c.set_transform(t * Affine::translate(dx, dy) * X);
        c.set_paint(*p);
        c.fill_path(outline);
        c.set_transform({});
        c.push_layer(compose(Compose::Xor));
        c.set_transform(t * Affine::translate(-dx, -dy) * X);
        c.fill_path(outline);
        for (int i = 0; i < 5; ++i) c.pop_layer();
      });
    }
  if (fx.bevel.on) {
    const auto& bv = fx.bevel;
    const double a = light(bv.globalLight, bv.angle);
    const double k = std::clamp(bv.depth / 100, 0.01, 10.0) * bv.size * 0.5;
    const double hx = -std::cos(a) * k, hy = std::sin(a) * k;
    const double sigma = std::max(bv.size, 0.0) * 0.5;
    if (auto p = paint_of(bv.highlight, bv.highlightOpacity))
      inner_effect(in, ctx, dc, R, hx, hy, sigma, 0, *p, 2);
    if (auto p = paint_of(bv.shadow, bv.shadowOpacity))
      inner_effect(in, ctx, dc, R, -hx, -hy, sigma, 0, *p, 1);
  }
}

}  // namespace pm
