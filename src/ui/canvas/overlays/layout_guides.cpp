#include "ui/canvas/overlays/layout_guides.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "doc/edit/doc_geometry.h"
#include "ui/canvas/overlays/spread_reach.h"

namespace pm::overlay {

namespace {

constexpr CanvasColor kGuideColor{74, 227, 255, 255};

struct SpreadMarks {
  ImDrawList& list;
  const OverlayView& view;
  const Affine& placement;
  float hairline;

  ImVec2 at(double x, double y) const { return view.to_screen(placement.apply({x, y})); }
  bool visible(ImVec2 a, ImVec2 b) const {
    return view.meets_visible(
        {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
  }
  void segment(Point a, Point b, ImU32 color) const {
    ImVec2 sa = at(a.x, a.y), sb = at(b.x, b.y);
    if (visible(sa, sb)) stroke_segment(list, sa, sb, color, hairline);
  }
  void box(const Rect& r, ImU32 color) const {
    ImVec4 s = view.rect_to_screen(transformed_box(placement, r));
    if (view.meets_visible(s)) stroke_rect_centred(list, {s.x, s.y}, {s.z, s.w}, color, hairline);
  }
};

bool guide_shown(const Document& doc, const Guide& guide) {
  if (!guide.layer) return true;
  const Layer* layer = find_layer(doc, *guide.layer);
  return layer == nullptr || (layer->visible && layer->showGuides);
}

void draw_bleed(const SpreadMarks& m, const Document& doc, const Spread& spread) {
  const auto& [top, bottom, inside, outside] = doc.settings.bleed;
  if (!(top > 0 || bottom > 0 || inside > 0 || outside > 0) || spread.pages.empty()) return;
  double left = std::numeric_limits<double>::infinity(), right = -left, height = 0;
  for (const Page& p : spread.pages) {
    left = std::min(left, p.x);
    right = std::max(right, p.x + p.width);
    height = std::max(height, p.height);
  }
  double lb = spread.pages.front().side == PageSide::Left ? outside : inside;
  double rb = spread.pages.back().side == PageSide::Left ? inside : outside;
  m.box({left - lb, -top, right + rb, height + bottom}, to_imgui(opaque(doc.settings.bleedColor)));
}

void draw_page(const SpreadMarks& m, const Document& doc, const Spread& spread, const Page& page,
               const CanvasLayout& layout, const OverlayOptions& options) {
  const DocSettings& s = doc.settings;
  // Baseline grid.
  const BaselineGrid& grid = s.baselineGrid;
  if (options.baselineGrid && m.view.zoom() >= grid.viewThreshold && std::isfinite(grid.start) &&
      grid.start < page.height) {
    double step = grid.increment > 1 ? grid.increment : 1.0;
    ImU32 color = to_imgui(at_percent(grid.color, 80));
    // Lines above the screen are skipped by index rather than walked one by one.
    double y0 = grid.start;
    if (y0 < 0) y0 += std::ceil(-y0 / step) * step;
    for (double y = y0; y < page.height; y += step) m.segment({page.x, y}, {page.x + page.width, y}, color);
  }
  // Margin box.
  const bool left_page = page.side == PageSide::Left;
  const double lm = left_page ? page.margins.outside : page.margins.inside;
  const double rm = left_page ? page.margins.inside : page.margins.outside;
  const double bx0 = page.x + lm, by0 = page.margins.top;
  const double bx1 = std::max(bx0, page.x + page.width - rm);
  const double by1 = std::max(by0, page.height - page.margins.bottom);
  m.box({bx0, by0, bx1, by1}, to_imgui(opaque(s.marginColor)));
  // Column edges.
  const std::uint32_t n = std::max<std::uint32_t>(page.columns.count, 1);
  if (n >= 2) {
    const double g = page.columns.gutter;
    const double w = std::max(0.0, ((bx1 - bx0) - (n - 1) * g) / n);
    ImU32 color = to_imgui(opaque(s.columnColor));
    for (std::uint32_t i = 0; i < n; ++i) {
      double x = bx0 + i * (w + g);
      if (i > 0) m.segment({x, by0}, {x, by1}, color);
      if (i + 1 < n) m.segment({x + w, by0}, {x + w, by1}, color);
    }
  }
  // Ruler guides.
  ImU32 guide_color = to_imgui(kGuideColor);
  for (const Guide& guide : page.guides) {
    if (!guide_shown(doc, guide)) continue;
    Point a, b;
    const bool vertical = guide.orientation == Orientation::Vertical;
    if (!guide.spread) {
      a = vertical ? Point{guide.position, 0} : Point{page.x, guide.position};
      b = vertical ? Point{guide.position, page.height} : Point{page.x + page.width, guide.position};
    } else if (vertical) {
      double tallest = 0;
      for (const Page& p : spread.pages) tallest = std::max(tallest, p.height);
      a = {guide.position, -36};
      b = {guide.position, tallest + 36};
    } else {
      std::optional<Affine> back = affine_invert(m.placement);
      if (!back) continue;
      const Rect& lb = layout.canvas_bounds;
      double lo = std::numeric_limits<double>::infinity(), hi = -lo;
      for (Point c : {Point{lb.x0, lb.y0}, Point{lb.x1, lb.y0}, Point{lb.x1, lb.y1}, Point{lb.x0, lb.y1}}) {
        double x = back->apply(c).x;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
      a = {lo, guide.position};
      b = {hi, guide.position};
    }
    ImVec2 sa = m.at(a.x, a.y), sb = m.at(b.x, b.y);
    if (!m.visible(sa, sb)) continue;
    if (guide.liquid)
      dashed_segment(m.list, sa, sb, guide_color, m.hairline, 6, 3);
    else
      stroke_segment(m.list, sa, sb, guide_color, m.hairline);
  }
}

}  // namespace

void draw_layout_guides(ImDrawList& list, const Document& doc, const CanvasLayout& layout,
                        const OverlayView& view, const OverlayOptions& options,
                        const std::optional<GuideDragLine>& drag) {
  if (!marks_shown(options)) return;
  if (options.guides) {
    const auto& bleed = doc.settings.bleed;
    const double grow = 36 + std::max({bleed[0], bleed[1], bleed[2], bleed[3], 0.0});
    const SpreadCulling culling(doc, view, false);
    for (const SpreadPlacement& placement : culling.near_view(layout.placements, grow)) {
      const auto& spreads = spread_list(doc, placement.spread.kind);
      if (placement.spread.index >= spreads.size()) continue;
      const Spread& spread = *spreads[placement.spread.index];
      // A spread wholly off screen, bleed and spread guides included, has nothing to show.
      Rect reach = spread_bounds(spread);
      reach = {reach.x0 - grow, reach.y0 - grow, reach.x1 + grow, reach.y1 + grow};
      bool has_spread_guides = false;
      for (const Page& p : spread.pages)
        for (const Guide& g : p.guides)
          has_spread_guides |= g.spread && g.orientation == Orientation::Horizontal;
      if (!has_spread_guides &&
          !view.meets_visible(view.rect_to_screen(transformed_box(placement.transform, reach))))
        continue;
      SpreadMarks marks{list, view, placement.transform, view.hairline()};
      draw_bleed(marks, doc, spread);
      for (const Page& page : spread.pages) draw_page(marks, doc, spread, page, layout, options);
    }
  }
  if (drag) {
    const ImVec4& r = view.canvas_rect;
    ImU32 color = to_imgui(kGuideColor);
    if (drag->vertical)
      stroke_segment(list, {drag->pointer.x, r.y}, {drag->pointer.x, r.w}, color, 1.0f);
    else
      stroke_segment(list, {r.x, drag->pointer.y}, {r.z, drag->pointer.y}, color, 1.0f);
  }
}

}  // namespace pm::overlay
