// Composed text of one frame: filled rectangles, tables, glyph runs,
// decorations, greeked lines, notes and anchored objects.
#include <algorithm>
#include <cmath>

#include "doc/document.h"
#include "render/highlights.h"
#include "render/page_renderer_p.h"

namespace pm {

namespace {

RasterStroke segment_stroke(const StrokeSegment& s) {
  RasterStroke st{s.weight, 4, RasterJoin::Round, RasterCap::Square, RasterCap::Square, {}};
  if (const auto* d = std::get_if<StrokeDashed>(&s.type); d && !d->pattern.empty()) {
    st.startCap = st.endCap = RasterCap::Butt;
    st.dashes = d->pattern;
  } else if (std::holds_alternative<StrokeDotted>(s.type)) {
    st.startCap = st.endCap = RasterCap::Round;
    st.dashes = {0, 2 * s.weight};
  }
  return st;
}

}  // namespace

void draw_text_lines(PageRenderer& renderer, RasterContext& ctx, const DrawContext& dc,
                     const Shared<ComposedStory>& story, const ComposedFrame& frame,
                     const Affine& text_transform) {
  const Document& doc = *dc.document;
  const Affine& t = text_transform;
  if (std::abs(t.determinant()) < 1e-12) return;
  const auto inverse = affine_invert(t);
  if (!inverse) return;
  const Rect v = map_rect(*inverse, dc.visibleRect);
  const Affine m = dc.transform * t;
  ctx.set_transform(m);

  for (const FrameDecoration& d : frame.decorations) {
    if (!overlaps(v, Rect{d.x0, d.y0, d.x1, d.y1})) continue;
    if (auto paint = swatch_paint(doc.swatches, d.color, d.tint)) {
      ctx.set_paint(std::move(*paint));
      ctx.fill_rect({d.x0, d.y0, d.x1, d.y1});
    }
  }

  for (const TablePlacement& table : frame.tables) {
    const double g = dc.pixelSize / 2;
    for (const ComposedCell& cell : table.cells)
      if (cell.fill)
        if (auto paint = swatch_paint(doc.swatches, *cell.fill, cell.fillTint)) {
          ctx.set_paint(std::move(*paint));
          const Rect& r = cell.cellRect;
          ctx.fill_rect({r.x0 - g, r.y0 - g, r.x1 + g, r.y1 + g});
        }
    for (const ComposedCell& cell : table.cells) {
      if (cell.graphic) {
        ctx.set_transform(m);
        ctx.push_layer(LayerOptions{rect_elements(cell.contentRect), Compose::SourceOver, 0, 1, {}});
        draw_placed_graphic(ctx, dc, *cell.graphic,
                            t * Affine::translate(cell.contentRect.x0, cell.contentRect.y0));
        ctx.set_transform(m);
        ctx.pop_layer();
      } else if (cell.composition && !cell.composition->frames.empty()) {
        draw_text_lines(renderer, ctx, dc, cell.composition, cell.composition->frames.front(),
                        t * Affine::translate(cell.textOrigin.x, cell.textOrigin.y));
        ctx.set_transform(m);
      }
    }
    ctx.set_transform(m);
    for (const StrokeSegment& s : table.strokes)
      if (auto paint = swatch_paint(doc.swatches, s.color, s.tint)) {
        ctx.set_paint(std::move(*paint));
        ctx.stroke_path({MoveTo{{s.x0, s.y0}}, LineTo{{s.x1, s.y1}}}, segment_stroke(s));
      }
  }

  draw_text_highlights(ctx, dc, *story, frame, m, v);
  ctx.set_transform(m);

  BezPath greek;
  std::vector<std::size_t> full;
  const double s = std::sqrt(std::abs(m.determinant()));
  for (std::size_t i = 0; i < frame.lines.size(); ++i) {
    const ComposedLine& line = frame.lines[i];
    if (line.clusters.empty()) continue;
    double left = INFINITY, right = line.endX;
    for (const GlyphCluster& c : line.clusters) {
      left = std::min(left, c.x);
      right = std::max(right, c.x + std::max(c.width, 0.0));
    }
    const double pad = std::max(line.ascent, 1.0);
    const Rect box{left - pad, line.baseline - line.ascent - pad, right + pad,
                   line.baseline + std::max(line.descent, 0.0) + pad};
    if (!overlaps(v, box)) continue;
    if (dc.options->greekBelow > 0 && line.ascent * s < dc.options->greekBelow) {
      const double x0 = line.clusters.front().x;
      if (line.endX > x0) {
        const double top = line.baseline - line.ascent / 2;
        greek.insert(greek.end(),
                     {MoveTo{{x0, top}}, LineTo{{line.endX, top}}, LineTo{{line.endX, line.baseline}},
                      LineTo{{x0, line.baseline}}, ClosePath{}});
      }
      continue;
    }
    full.push_back(i);
  }

  if (!full.empty()) {
    ctx.set_transform(m);
    const Shared<FrameGlyphs> glyphs = renderer.frameGlyphs.frame_glyphs(renderer.renderCount, story, frame);
    std::vector<std::optional<std::optional<RasterPaint>>> memo(story->runStyles.size());
    for (const std::size_t i : full) {
      if (i >= glyphs->lines.size()) continue;
      const LineGlyphs& line = *glyphs->lines[i];
      if (!line.nonEmpty || !overlaps(v, line.bounds)) continue;
      renderer.glyphsDrawn += line.glyphCount;
      for (const GlyphRun& run : line.runs) {
        const RunStyle& p = story->runStyles[run.runPaint];
        auto& fill = memo[run.runPaint];
        if (!fill) fill = swatch_paint(doc.swatches, p.fill, p.fillTint);
        if (*fill) {
          const bool multiply = dc.options->overprintPreview && doc.settings.overprintBlack &&
                                p.fill == "[Black]" && p.fillTint >= 0.999f;
          if (multiply) ctx.push_layer(LayerOptions{std::nullopt, Compose::SourceOver, 1, 1, {}});
          ctx.set_paint(**fill);
          ctx.fill_glyphs(run.glyphs);
          if (multiply) ctx.pop_layer();
        }
        if (p.stroke != "[None]" && !p.stroke.empty())
          if (auto paint = swatch_paint(doc.swatches, p.stroke, p.strokeTint)) {
            ctx.set_paint(std::move(*paint));
            ctx.stroke_path(
                glyph_stamps_path(run.glyphs),
                RasterStroke{p.strokeWeight, 4, RasterJoin::Round, RasterCap::Round, RasterCap::Round, {}});
          }
      }
      for (const TextDecoration& d : line.decorations)
        if (auto paint = swatch_paint(doc.swatches, d.swatch, d.tint)) {
          ctx.set_paint(std::move(*paint));
          ctx.fill_rect(d.rect);
        }
    }
  }

  if (!greek.empty()) {
    ctx.set_transform(m);
    ctx.set_paint(color_paint(Gray{0.35f}, 0.5f));
    ctx.fill_path(greek);
  }

  for (const PlacedFootnote& note : frame.footnotes)
    if (note.composition && !note.composition->frames.empty())
      draw_text_lines(renderer, ctx, dc, note.composition, note.composition->frames.front(),
                      t * Affine::translate(note.originX, note.originY));

  const auto st = doc.stories.find(story->storyId);
  if (st == doc.stories.end() || !st->second) return;
  for (const AnchoredPlacement& a : frame.anchoredObjects) {
    if (a.objectIndex >= st->second->objects.size() || !st->second->objects[a.objectIndex]) continue;
    draw_item(renderer, ctx, dc, st->second->objects[a.objectIndex]->item, t * Affine::translate(a.x, a.y),
              std::nullopt);
  }
}

}  // namespace pm
