#include "pdf/items.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>
#include <utility>
#include <variant>

#include "base/strings.h"
#include "color/gradient.h"
#include "color/swatch.h"
#include "compose/compose_cache.h"
#include "compose/path_text.h"
#include "doc/document.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/effects.h"
#include "pdf/colors.h"
#include "pdf/graphics.h"
#include "pdf/strokes.h"
#include "pdf/text.h"

namespace pm::pdf {

namespace {

constexpr double kDegree = std::numbers::pi / 180;

Affine operator*(const Affine& first, const Affine& second) { return affine_multiply(first, second); }

bool has_arrowhead(const pm::Stroke& s) { return s.start != Arrowhead::None || s.end != Arrowhead::None; }

// The stroke's reach beyond the path, arrowheads included.
double stroke_margin(const pm::Stroke& s) {
  return has_arrowhead(s) ? std::max(s.weight, 0.5) * 5.5 : s.weight;
}

Rect grow(const Rect& r, double m) { return {r.x0 - m, r.y0 - m, r.x1 + m, r.y1 + m}; }

Rect map_rect(const Affine& m, const Rect& r) {
  const Point c[4] = {m.apply({r.x0, r.y0}), m.apply({r.x1, r.y0}), m.apply({r.x1, r.y1}),
                      m.apply({r.x0, r.y1})};
  Rect out{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const Point& p : c)
    out = {std::min(out.x0, p.x), std::min(out.y0, p.y), std::max(out.x1, p.x), std::max(out.y1, p.y)};
  return out;
}

// Touching edges count as overlapping.
bool overlaps(const Rect& a, const Rect& b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

BezPath outline_elements(const Item& item) {
  return has_corner_effect(item.corners) ? apply_corner_options(item.path, item.corners)
                                         : path_data_to_bezpath(item.path);
}

Rect elements_box(const BezPath& els) { return path_bounds(elements_to_path(els)).value_or(Rect{}); }

BezPath transformed(const BezPath& els, const Affine& m) {
  BezPath out;
  out.reserve(els.size());
  for (const PathEl& el : els) {
    if (const auto* mv = std::get_if<MoveTo>(&el))
      out.push_back(MoveTo{m.apply(mv->p)});
    else if (const auto* l = std::get_if<LineTo>(&el))
      out.push_back(LineTo{m.apply(l->p)});
    else if (const auto* q = std::get_if<QuadTo>(&el))
      out.push_back(QuadTo{m.apply(q->c), m.apply(q->p)});
    else if (const auto* c = std::get_if<CurveTo>(&el))
      out.push_back(CurveTo{m.apply(c->c1), m.apply(c->c2), m.apply(c->p)});
    else
      out.push_back(ClosePath{});
  }
  return out;
}

Path rect_pdf_path(const Rect& r) {
  Path p;
  p.verbs = {Path::Verb::Move, Path::Verb::Line, Path::Verb::Line, Path::Verb::Line, Path::Verb::Close};
  const auto x0 = static_cast<float>(r.x0), y0 = static_cast<float>(r.y0);
  const auto x1 = static_cast<float>(r.x1), y1 = static_cast<float>(r.y1);
  p.points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  return p;
}

pdf::BlendMode pdf_blend(pm::BlendMode m) {
  switch (m) {
    case pm::BlendMode::Normal:
      return pdf::BlendMode::Normal;
    case pm::BlendMode::Darken:
      return pdf::BlendMode::Darken;
    case pm::BlendMode::Multiply:
      return pdf::BlendMode::Multiply;
    case pm::BlendMode::ColorBurn:
      return pdf::BlendMode::ColorBurn;
    case pm::BlendMode::Lighten:
      return pdf::BlendMode::Lighten;
    case pm::BlendMode::Screen:
      return pdf::BlendMode::Screen;
    case pm::BlendMode::ColorDodge:
      return pdf::BlendMode::ColorDodge;
    case pm::BlendMode::Overlay:
      return pdf::BlendMode::Overlay;
    case pm::BlendMode::SoftLight:
      return pdf::BlendMode::SoftLight;
    case pm::BlendMode::HardLight:
      return pdf::BlendMode::HardLight;
    case pm::BlendMode::Difference:
      return pdf::BlendMode::Difference;
    case pm::BlendMode::Exclusion:
      return pdf::BlendMode::Exclusion;
    case pm::BlendMode::Hue:
      return pdf::BlendMode::Hue;
    case pm::BlendMode::Saturation:
      return pdf::BlendMode::Saturation;
    case pm::BlendMode::Color:
      return pdf::BlendMode::Color;
    case pm::BlendMode::Luminosity:
      return pdf::BlendMode::Luminosity;
  }
  return pdf::BlendMode::Normal;
}

// The canvas draws these effects; the PDF leaves them out, and says so once
// for each kind.
void note_undrawn_effects(PdfExportContext& ctx, const Effects& e) {
  const std::pair<bool, std::string_view> undrawn[] = {{e.feather > 0, "feather"},
                                                       {e.innerShadow.on, "inner shadow"},
                                                       {e.outerGlow.on, "outer glow"},
                                                       {e.innerGlow.on, "inner glow"},
                                                       {e.bevel.on, "bevel and emboss"},
                                                       {e.satin.on, "satin"},
                                                       {e.directionalFeather.on, "directional feather"}};
  for (const auto& [on, name] : undrawn)
    if (on) add_export_warning(ctx, cat("the ", name, " effect is not drawn in PDF"));
}

// The item's blend mode and opacity as groups; returns how many were pushed.
int push_transparency(PageSurface& surface, const Item& item) {
  int pushed = 0;
  if (item.blend != pm::BlendMode::Normal) {
    surface.push_blend_group(pdf_blend(item.blend));
    ++pushed;
  }
  if (item.opacity < 0.999f) {
    surface.push_opacity_group(std::clamp(item.opacity, 0.0f, 1.0f));
    ++pushed;
  } else if (pushed > 0) {
    surface.push_isolated_group();
    ++pushed;
  }
  return pushed;
}

void pop_n(PageSurface& surface, int n) {
  for (int i = 0; i < n; ++i) surface.pop();
}

void fill(PageSurface& surface, const Paint& paint, const Path& path, float opacity = 1) {
  surface.set_stroke(std::nullopt, StrokeStyle{});
  surface.set_fill(paint, opacity);
  surface.draw_path(path, FillRule::NonZero);
  surface.set_fill(std::nullopt);
}

// The axis of a gradient over `box` at `angle` degrees, long enough to span
// the box: its two ends.
std::pair<Point, Point> gradient_axis(const Rect& box, double angle, double min_half) {
  const Point c{(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
  const double w = box.width(), h = box.height();
  const double t = angle * kDegree;
  const Point d{std::cos(t), -std::sin(t)};
  const double half = std::max((std::abs(d.x) * w + std::abs(d.y) * h) / 2, min_half);
  return {c - d * half, c + d * half};
}

pdf::Gradient radial(Point centre, double radius, std::vector<pdf::GradientStop> stops) {
  pdf::Gradient g;
  g.kind = pdf::Gradient::Kind::Radial;
  g.p0 = g.p1 = centre;
  g.r0 = 0;
  g.r1 = std::max(radius, 0.001);
  g.stops = std::move(stops);
  return g;
}

pdf::Gradient linear(Point a, Point b, std::vector<pdf::GradientStop> stops) {
  pdf::Gradient g;
  g.kind = pdf::Gradient::Kind::Linear;
  g.p0 = a;
  g.p1 = b;
  g.stops = std::move(stops);
  return g;
}

Shared<ComposedStory> compose(PdfExportContext& ctx, Id story, const std::optional<std::string>& label) {
  return export_composition(ctx, story, label);
}

const ComposedFrame* frame_of(const ComposedStory* story, Id item) {
  if (!story) return nullptr;
  for (const ComposedFrame& f : story->frames)
    if (f.frameId == item) return &f;
  return nullptr;
}

void draw_text_content(PdfExportContext& ctx, PageSurface& surface, const Item& item, const TextFrame& tf,
                       const std::optional<std::string>& label) {
  const Shared<ComposedStory> story = compose(ctx, tf.story, label);
  const ComposedFrame* frame = frame_of(story.get(), item.id);
  if (!frame) return;
  if (tf.options.path) {
    // Text on a path goes out as filled glyph outlines.
    note_missing_fonts(ctx, *story, *frame);
    for (const auto& [style, outline] : place_glyphs_on_path(*story, *frame, item.path, *tf.options.path)) {
      if (style >= story->runStyles.size()) continue;
      const RunStyle& rs = story->runStyles[style];
      const auto color = pdf_swatch_color(ctx, rs.fill, rs.fillTint);
      const auto path = to_pdf_path(outline);
      if (color && path) fill(surface, Paint{*color}, *path);
    }
    return;
  }
  const Shared<Story> source = story_by_id(*ctx.document, tf.story);
  const std::string_view text = source ? std::string_view(source->text) : std::string_view{};
  const Affine turn = text_frame_content_transform(*ctx.document, item);
  const bool turned = turn != Affine{};
  if (turned) surface.push_transform(turn);
  draw_frame_text(ctx, surface, *story, *frame, text, source.get());
  if (turned) surface.pop();
}

void draw_graphic_content(PdfExportContext& ctx, PageSurface& surface, const Item& item,
                          const Graphic& stored, const std::optional<Path>& outline) {
  if (!outline) return;
  Graphic placement = stored;
  if (item.media)
    if (auto p = graphic_placement(item, ctx.document->assets)) placement = *p;
  surface.push_clip(*outline, FillRule::NonZero);
  pdf_draw_graphic(ctx, surface, placement);
  surface.pop();
}

void draw_anchored_objects(PdfExportContext& ctx, PageSurface& surface, const Item& item, const TextFrame& tf,
                           const Affine& full, const std::optional<std::string>& label) {
  const Shared<Story> source = story_by_id(*ctx.document, tf.story);
  if (!source || source->objects.empty()) return;
  const Shared<ComposedStory> story = compose(ctx, tf.story, label);
  const ComposedFrame* frame = frame_of(story.get(), item.id);
  if (!frame) return;
  for (const AnchoredPlacement& a : frame->anchoredObjects) {
    if (a.objectIndex >= source->objects.size() || !source->objects[a.objectIndex]) continue;
    pdf_draw_item(ctx, surface, source->objects[a.objectIndex]->item, full * Affine::translate(a.x, a.y),
                  label);
  }
}

void draw_group(PdfExportContext& ctx, PageSurface& surface, const Item& item, const Group& group,
                const Affine& full, const std::optional<std::string>& label) {
  int pushed = push_transparency(surface, item);
  if (item.isolate || item.knockout) {
    // Knockout is not written; the group is kept apart from its backdrop.
    surface.push_isolated_group();
    ++pushed;
  }
  if (item.states.empty()) {
    for (const auto& m : group.items)
      if (m) pdf_draw_item(ctx, surface, *m, full, label);
  } else if (item.activeState < group.items.size() && group.items[item.activeState]) {
    pdf_draw_item(ctx, surface, *group.items[item.activeState], full, label);
  }
  pop_n(surface, pushed);
}

// A frame with pasted-in items: its fill, the items clipped to its
// outline, its stroke.
void draw_framed_group(PdfExportContext& ctx, PageSurface& surface, const Item& item, const Group& group,
                       const Affine& full, const std::optional<std::string>& label) {
  const BezPath outline = outline_elements(item);
  const auto path = to_pdf_path(outline);
  const int pushed = push_transparency(surface, item);
  if (path && item.fill.swatch != "[None]" && !item.path.subpaths.empty())
    if (auto paint = pdf_fill_paint(ctx, item, elements_box(outline))) {
      surface.push_transform(full);
      fill(surface, *paint, *path);
      surface.pop();
    }
  const auto clip = path ? to_pdf_path(transformed(outline, full)) : std::nullopt;
  if (clip) surface.push_clip(*clip, FillRule::NonZero);
  for (const auto& m : group.items)
    if (m) pdf_draw_item(ctx, surface, *m, full, label);
  if (clip) surface.pop();
  if (path && item.stroke.weight > 0 && item.stroke.swatch != "[None]") {
    surface.push_transform(full);
    pdf_draw_stroke(ctx, surface, item, outline, *path);
    surface.pop();
  }
  pop_n(surface, pushed);
}

}  // namespace

void pdf_draw_item(PdfExportContext& ctx, PageSurface& surface, const Item& item, const Affine& transform,
                   const std::optional<std::string>& page_label) {
  const GradientFeather& f = item.effects.gradientFeather;
  if (!f.on || item.hidden || item.nonprinting) {
    pdf_draw_item_body(ctx, surface, item, transform, page_label);
    return;
  }
  const Rect box = path_bounds(item.path).value_or(Rect{});
  std::pair<Point, Point> line;
  if (f.vector) {
    const auto& v = *f.vector;
    line = {{v[0], v[1]}, {v[2], v[3]}};
  } else if (f.radial) {
    const Point c{(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
    line = {c, c + Point{std::max(box.width(), box.height()) / 2, 0}};
  } else {
    line = gradient_axis(box, f.angle, 0);
  }
  auto grey = [](float v) {
    const auto g = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    return std::array<std::uint8_t, 3>{g, g, g};
  };
  std::vector<pdf::GradientStop> stops{{0, grey(f.start), 1}, {1, grey(f.end), 1}};
  const pdf::Gradient ramp = f.radial
                                 ? radial(line.first, distance(line.first, line.second), std::move(stops))
                                 : linear(line.first, line.second, std::move(stops));
  const Affine full = transform * item.xf;
  const Path area = rect_pdf_path(grow(box, stroke_margin(item.stroke) + 4));
  surface.push_luminosity_mask([&](PageSurface& mask) {
    mask.push_transform(full);
    fill(mask, Paint{ramp}, area);
    mask.pop();
  });
  pdf_draw_item_body(ctx, surface, item, transform, page_label);
  surface.pop();
}

void pdf_draw_item_body(PdfExportContext& ctx, PageSurface& surface, const Item& item,
                        const Affine& transform, const std::optional<std::string>& page_label) {
  if (item.hidden || item.nonprinting || !ctx.document) return;
  const DropShadow& shadow = item.effects.dropShadow;
  double margin = stroke_margin(item.stroke) + 2;
  if (shadow.on) margin += std::abs(shadow.distance) + std::abs(shadow.size);
  if (!overlaps(grow(map_rect(transform, item_bounds(item)), margin), ctx.pageBox)) return;
  note_undrawn_effects(ctx, item.effects);

  const Affine full = transform * item.xf;
  const auto* group = std::get_if<Group>(&item.content);
  if (group && !group->items.empty()) {
    if (item.shape == Shape::Group)
      draw_group(ctx, surface, item, *group, full, page_label);
    else
      draw_framed_group(ctx, surface, item, *group, full, page_label);
    return;
  }

  const BezPath outline = outline_elements(item);
  const auto path = to_pdf_path(outline);
  const int pushed = push_transparency(surface, item);

  std::optional<PdfColor> shadow_color;
  if (shadow.on && path) shadow_color = pdf_swatch_color(ctx, shadow.color, 1);
  std::optional<Paint> paint;
  if (path && item.fill.swatch != "[None]" && path_is_closed(item.path)) {
    paint = pdf_fill_paint(ctx, item, elements_box(outline));
    if (item.fill.overprint) add_export_warning(ctx, "overprint is not exported yet");
  }

  // The shadow and fill of a frame drawn as tagged text are not part of it.
  const bool artifact = ctx.currentStory && (shadow_color || paint);
  if (artifact) surface.push_artifact(std::nullopt);
  if (shadow_color) {
    if (shadow.size > 0) ctx.sharpShadows.insert(item.id);
    const double theta = (shadow.globalLight ? ctx.document->settings.globalLight : shadow.angle) * kDegree;
    const Affine moved =
        Affine::translate(-shadow.distance * std::cos(theta), shadow.distance * std::sin(theta)) * full;
    surface.push_transform(moved);
    fill(surface, Paint{*shadow_color}, *path, std::clamp(shadow.opacity, 0.0f, 1.0f));
    surface.pop();
  }
  surface.push_transform(full);
  if (paint) fill(surface, *paint, *path);
  if (artifact) {
    // Marked content and saved graphics states have to nest.
    surface.pop();
    surface.pop();
    surface.push_transform(full);
  }

  if (const auto* tf = std::get_if<TextFrame>(&item.content))
    draw_text_content(ctx, surface, item, *tf, page_label);
  else if (const auto* g = std::get_if<Graphic>(&item.content))
    draw_graphic_content(ctx, surface, item, *g, path);

  if (path && item.stroke.weight > 0 && item.stroke.swatch != "[None]") {
    if (ctx.currentStory) surface.push_artifact(std::nullopt);
    pdf_draw_stroke(ctx, surface, item, outline, *path);
    if (ctx.currentStory) surface.pop();
  }
  surface.pop();
  pop_n(surface, pushed);

  if (const auto* tf = std::get_if<TextFrame>(&item.content))
    draw_anchored_objects(ctx, surface, item, *tf, full, page_label);
}

std::optional<Paint> pdf_fill_paint(const PdfExportContext& ctx, const Item& item, const Rect& bounds) {
  if (!ctx.document) return std::nullopt;
  const Fill& f = item.fill;
  const Swatch* swatch = nullptr;
  for (const Swatch& s : ctx.document->swatches)
    if (s.name == f.swatch) {
      swatch = &s;
      break;
    }
  const auto* grad = swatch ? std::get_if<SwatchGradient>(&swatch->value) : nullptr;
  if (!grad) {
    auto color = pdf_swatch_color(ctx, f.swatch, f.tint);
    if (!color) return std::nullopt;
    return Paint{*color};
  }

  std::vector<pdf::GradientStop> stops;
  float previous = 0;
  for (const RgbStop& s : gradient_rgb_stops(grad->gradient)) {
    float offset = stops.empty() ? s.offset : std::max(s.offset, previous);
    offset = std::isnan(offset) ? previous : std::clamp(offset, 0.0f, 1.0f);
    previous = offset;
    // Gradients are always RGB.
    const PdfColor c = pdf_color(s.color, true);
    const auto& dc = std::get<DeviceColor>(c);
    pdf::GradientStop stop;
    stop.offset = offset;
    stop.rgb = dc.space == DeviceColor::Space::Gray ? std::array{dc.c[0], dc.c[0], dc.c[0]}
                                                    : std::array{dc.c[0], dc.c[1], dc.c[2]};
    stop.opacity = std::isnan(s.opacity) ? 1.0f : std::clamp(s.opacity, 0.0f, 1.0f);
    stops.push_back(stop);
  }
  if (stops.empty()) return std::nullopt;

  if (grad->gradient.kind == GradientKind::Radial) {
    if (f.gradientVector) {
      const auto& v = *f.gradientVector;
      return Paint{radial({v[0], v[1]}, distance({v[0], v[1]}, {v[2], v[3]}), std::move(stops))};
    }
    const Point c{(bounds.x0 + bounds.x1) / 2, (bounds.y0 + bounds.y1) / 2};
    return Paint{radial(c, std::max(bounds.width(), bounds.height()) / 2, std::move(stops))};
  }
  if (f.gradientVector) {
    const auto& v = *f.gradientVector;
    return Paint{linear({v[0], v[1]}, {v[2], v[3]}, std::move(stops))};
  }
  const auto [a, b] = gradient_axis(bounds, f.gradientAngle.value_or(0), 0.001);
  return Paint{linear(a, b, std::move(stops))};
}

}  // namespace pm::pdf
