#include "render/highlights.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "doc/document.h"

namespace pm {

namespace {

RasterColor rgb8(std::uint8_t r, std::uint8_t g, std::uint8_t b, float a = 1) {
  return {r / 255.f, g / 255.f, b / 255.f, a};
}
RasterColor rgb8(const std::array<std::uint8_t, 3>& c) { return rgb8(c[0], c[1], c[2]); }

const RunStyle* style_of(const ComposedStory& story, const GlyphCluster& c) {
  return c.styleIndex < story.runStyles.size() ? &story.runStyles[c.styleIndex] : nullptr;
}

// Pass over clusters whose run style has a flag: (x, top, x + adv, bottom).
void mark_clusters(RasterContext& ctx, const ComposedStory& story, const ComposedFrame& frame,
                   RasterColor color, const std::function<bool(const RunStyle&)>& flag) {
  if (std::none_of(story.runStyles.begin(), story.runStyles.end(), flag)) return;
  ctx.set_paint(RasterPaint::solid(color));
  for (const ComposedLine& line : frame.lines)
    for (const GlyphCluster& c : line.clusters) {
      const RunStyle* p = style_of(story, c);
      if (c.width > 0 && p && flag(*p))
        ctx.fill_rect({c.x, line.baseline - line.ascent, c.x + c.width, line.baseline + line.descent});
    }
}

}  // namespace

void draw_text_highlights(RasterContext& ctx, const DrawContext& dc, const ComposedStory& story,
                          const ComposedFrame& frame, const Affine& m, const Rect&) {
  const RenderOptions& o = *dc.options;
  const Document& doc = *dc.document;
  ctx.set_transform(m);
  const double px = 1 / std::max(std::sqrt(std::abs(m.determinant())), 1e-9);
  if (o.highlightSubstitutedFonts)
    mark_clusters(ctx, story, frame, rgb8(255, 166, 214), [](const RunStyle& p) { return p.familyMissing; });
  if (o.highlightKeeps) {
    ctx.set_paint(RasterPaint::solid(rgb8(255, 236, 120)));
    for (const ComposedLine& l : frame.lines)
      if (l.keepViolation) ctx.fill_rect({l.leftX, l.baseline - l.ascent, l.rightX, l.baseline + l.descent});
  }
  if (o.highlightHj) {
    static const RasterColor levels[3] = {rgb8(255, 246, 176), rgb8(255, 234, 112), rgb8(255, 216, 48)};
    for (const ComposedLine& l : frame.lines)
      if (l.spacingGrade > 0) {
        ctx.set_paint(RasterPaint::solid(levels[std::min<int>(l.spacingGrade, 3) - 1]));
        ctx.fill_rect(
            {l.leftX, l.baseline - l.ascent, std::max(l.endX, l.leftX + 1), l.baseline + l.descent});
      }
  }
  if (o.highlightCustomTracking)
    mark_clusters(ctx, story, frame, rgb8(176, 236, 176), [](const RunStyle& p) { return p.letterSpaced; });
  if (o.showTagMarkers && std::any_of(story.runStyles.begin(), story.runStyles.end(),
                                      [](const RunStyle& p) { return p.tag.has_value(); })) {
    const double w = std::max(px, 0.3), t = 2.5 * px;
    for (const ComposedLine& l : frame.lines) {
      const double top = l.baseline - l.ascent, bottom = l.baseline + l.descent;
      auto bracket = [&](const std::string& tag, double xs, double xe) {
        RasterColor color = rgb8(100, 100, 220);
        for (const XmlTag& x : doc.xml.tags)
          if (x.name == tag) {
            color = rgb8(x.color);
            break;
          }
        ctx.set_paint(RasterPaint::solid(color));
        for (const bool open : {true, false}) {
          const double x = open ? xs : xe;
          ctx.fill_rect({x - w / 2, top, x + w / 2, bottom});
          for (const double y : {top, bottom - w})
            ctx.fill_rect(open ? Rect{x, y, x + t, y + w} : Rect{x - t, y, x, y + w});
        }
      };
      const std::string* tag = nullptr;
      double xs = 0, xe = 0;
      for (const GlyphCluster& c : l.clusters) {
        if (c.textLength == 0) continue;
        const RunStyle* p = style_of(story, c);
        const std::string* ctag = p && p->tag ? &*p->tag : nullptr;
        if (tag && (!ctag || *ctag != *tag)) {
          bracket(*tag, xs, xe);
          tag = nullptr;
        }
        if (ctag && !tag) tag = ctag, xs = c.x;
        if (ctag) xe = c.x + c.width;
      }
      if (tag) bracket(*tag, xs, xe);
    }
  }
  if (o.showAddedText)
    mark_clusters(ctx, story, frame, rgb8(120, 190, 255, 110 / 255.f),
                  [](const RunStyle& p) { return p.inserted; });
  if (o.showNoteAnchors) {
    const auto st = doc.stories.find(story.storyId);
    if (st != doc.stories.end() && st->second && !st->second->editorial.empty()) {
      const std::string& text = st->second->text;
      ctx.set_paint(RasterPaint::solid(rgb8(232, 160, 32)));
      for (const ComposedLine& l : frame.lines)
        for (const GlyphCluster& c : l.clusters) {
          if (c.textStart + 3 > text.size() || text.compare(c.textStart, 3, "\xEE\x80\x90") != 0) continue;
          const double h = std::max(l.ascent, 4.0), b = l.baseline, x = c.x;
          ctx.fill_path({MoveTo{{x - 0.25 * h, b - h}}, LineTo{{x + 0.25 * h, b - h}},
                         LineTo{{x, b - 0.55 * h}}, ClosePath{}});
          ctx.fill_rect({x - 0.03 * h, b - 0.6 * h, x + 0.03 * h, b + 0.5 * l.descent});
        }
    }
  }
  if (o.showConditionIndicators && !doc.conditions.empty()) {
    const double p2 = 2 * px;
    for (const ComposedLine& l : frame.lines)
      for (const GlyphCluster& c : l.clusters) {
        const RunStyle* p = style_of(story, c);
        if (!c.drawable || !(c.width > 0) || !p || !p->condition) continue;
        const auto cond = std::find_if(doc.conditions.begin(), doc.conditions.end(),
                                       [&](const Condition& k) { return k.name == *p->condition; });
        if (cond == doc.conditions.end()) continue;
        ctx.set_paint(RasterPaint::solid(rgb8(cond->color)));
        const double y = l.baseline + 0.6 * l.descent;
        ctx.fill_rect({c.x, y, c.x + c.width, y + p2});
      }
  }
}

}  // namespace pm
