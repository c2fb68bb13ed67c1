#include "pdf/strokes.h"

#include <algorithm>
#include <variant>

#include "doc/document.h"
#include "doc/edit/stroke_ops.h"
#include "pdf/colors.h"

namespace pm::pdf {

namespace {

bool is_patterned(const StrokeType& t) {
  return !std::holds_alternative<StrokeSolid>(t) && !std::holds_alternative<StrokeDashed>(t) &&
         !std::holds_alternative<StrokeDotted>(t) && !std::holds_alternative<pm::StrokeStyle>(t);
}

LineCap line_cap(Cap c) {
  switch (c) {
    case Cap::Round:
      return LineCap::Round;
    case Cap::Projecting:
      return LineCap::Square;
    default:
      return LineCap::Butt;
  }
}

LineJoin line_join(Join j) {
  switch (j) {
    case Join::Round:
      return LineJoin::Round;
    case Join::Bevel:
      return LineJoin::Bevel;
    default:
      return LineJoin::Miter;
  }
}

// Gaps, hairline heads and similar plain lines: butt caps, miter joins,
// limit 10, no dashes.
StrokeStyle plain_stroke(double width) {
  StrokeStyle s;
  s.width = static_cast<float>(width);
  s.miter_limit = 10;
  return s;
}

void stroke_path(PageSurface& surface, const PdfColor& color, const StrokeStyle& style, const Path& path) {
  surface.set_fill(std::nullopt);
  surface.set_stroke(Paint{color}, style, 1);
  surface.draw_path(path);
  surface.set_stroke(std::nullopt, StrokeStyle{});
}

void fill_path(PageSurface& surface, const PdfColor& color, const Path& path) {
  surface.set_stroke(std::nullopt, StrokeStyle{});
  surface.set_fill(Paint{color}, 1);
  surface.draw_path(path, FillRule::NonZero);
  surface.set_fill(std::nullopt);
}

}  // namespace

std::vector<float> stroke_dash_array(const StrokeType& type, double weight) {
  const std::vector<double> dashes = stroke_dashes(type, weight);
  return std::vector<float>(dashes.begin(), dashes.end());
}

bool path_is_closed(const PathData& path) {
  return !path.subpaths.empty() &&
         std::all_of(path.subpaths.begin(), path.subpaths.end(), [](const SubPath& s) { return s.closed; });
}

std::optional<Path> outside_stroke_clip(const BezPath& outline, const Path& outline_path, double width) {
  const auto box = path_bounds(elements_to_path(outline));
  if (!box) return std::nullopt;
  const double g = 2 * width + 10;
  const auto x0 = static_cast<float>(box->x0 - g), y0 = static_cast<float>(box->y0 - g);
  const auto x1 = static_cast<float>(box->x1 + g), y1 = static_cast<float>(box->y1 + g);
  Path clip;
  clip.verbs = {Path::Verb::Move, Path::Verb::Line, Path::Verb::Line, Path::Verb::Line, Path::Verb::Close};
  clip.points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  clip.verbs.insert(clip.verbs.end(), outline_path.verbs.begin(), outline_path.verbs.end());
  clip.points.insert(clip.points.end(), outline_path.points.begin(), outline_path.points.end());
  return clip;
}

void pdf_draw_stroke(PdfExportContext& ctx, PageSurface& surface, const Item& item, const BezPath& outline,
                     const Path& outline_path) {
  if (!ctx.document) return;
  const Stroke& s = item.stroke;
  const auto color = pdf_swatch_color(ctx, s.swatch, s.tint);
  if (!color) return;
  const auto gap = s.gapSwatch != "[None]" ? pdf_swatch_color(ctx, s.gapSwatch, s.gapTint) : std::nullopt;
  const StrokeType type = resolve_stroke_type(*ctx.document, s.type);

  if (is_patterned(type)) {
    if (auto pattern = styled_stroke_outline(type, outline, s.weight, 0.05))
      if (auto filled = to_pdf_path(*pattern)) {
        if (gap) stroke_path(surface, *gap, plain_stroke(s.weight), outline_path);
        fill_path(surface, *color, *filled);
        return;
      }
  }

  StrokeStyle style;
  style.dash = stroke_dash_array(type, s.weight);
  const bool dotted = std::holds_alternative<StrokeDotted>(type);
  style.cap = dotted ? LineCap::Round : line_cap(s.cap);
  style.join = line_join(s.join);
  style.miter_limit = static_cast<float>(std::max(s.miterLimit, 1.0));

  const bool closed = path_is_closed(item.path);
  const Path* along = &outline_path;
  std::optional<Path> shortened;
  std::vector<ArrowheadShape> heads;
  if (!closed && (s.start != Arrowhead::None || s.end != Arrowhead::None))
    if (auto arrows = arrowhead_shapes(outline, s, false)) {
      shortened = to_pdf_path(arrows->path);
      if (shortened) along = &*shortened;
      heads = std::move(arrows->heads);
    }

  double width = s.weight;
  bool clipped = false;
  if (closed && s.align != StrokeAlign::Center) {
    // Twice as wide, with the half on the wrong side of the outline cut off.
    width *= 2;
    if (s.align == StrokeAlign::Inside) {
      surface.push_clip(outline_path, FillRule::NonZero);
      clipped = true;
    } else if (auto clip = outside_stroke_clip(outline, outline_path, width)) {
      surface.push_clip(*clip, FillRule::EvenOdd);
      clipped = true;
    }
  }
  style.width = static_cast<float>(width);

  if (!style.dash.empty() && !clipped && gap) stroke_path(surface, *gap, plain_stroke(width), *along);
  stroke_path(surface, *color, style, *along);
  if (clipped) surface.pop();

  for (const ArrowheadShape& head : heads) {
    const auto path = to_pdf_path(head.outline);
    if (!path) continue;
    if (head.filled)
      fill_path(surface, *color, *path);
    else
      stroke_path(surface, *color, plain_stroke(head.width), *path);
  }
}

}  // namespace pm::pdf
