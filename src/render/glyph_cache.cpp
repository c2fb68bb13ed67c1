#include "render/glyph_cache.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "compose/queries.h"
#include "fonts/catalogue.h"

namespace pm {

namespace {

Point map(const Affine& m, Point p) { return m.apply(p); }

void append_mapped(BezPath& out, const BezPath& outline, const Affine& g) {
  out.reserve(out.size() + outline.size());
  for (const PathEl& el : outline) {
    std::visit(
        [&](const auto& e) {
          using T = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<T, MoveTo>)
            out.emplace_back(MoveTo{map(g, e.p)});
          else if constexpr (std::is_same_v<T, LineTo>)
            out.emplace_back(LineTo{map(g, e.p)});
          else if constexpr (std::is_same_v<T, QuadTo>)
            out.emplace_back(QuadTo{map(g, e.c), map(g, e.p)});
          else if constexpr (std::is_same_v<T, CurveTo>)
            out.emplace_back(CurveTo{map(g, e.c1), map(g, e.c2), map(g, e.p)});
          else
            out.emplace_back(ClosePath{});
        },
        el);
  }
}

Rect unite(const std::optional<Rect>& a, const Rect& b) {
  if (!a) return b;
  return {std::min(a->x0, b.x0), std::min(a->y0, b.y0), std::max(a->x1, b.x1), std::max(a->y1, b.y1)};
}

}  // namespace

LineGlyphs build_line_glyphs(const ComposedStory& story, const ComposedLine& line, bool sideways) {
  LineGlyphs out;
  const double b = line.baseline;
  FontCatalogue& catalogue = font_catalogue();
  for (const GlyphCluster& c : line.clusters) {
    if (!c.drawable || c.styleIndex >= story.runStyles.size()) continue;
    const RunStyle& p = story.runStyles[c.styleIndex];
    if (p.underline)
      out.decorations.push_back(
          {p.underlineColor, p.underlineTint,
           Rect{c.x, b + p.underlineOffset, c.x + c.width, b + p.underlineOffset + p.underlineWeight}});
    if (p.strikethrough)
      out.decorations.push_back({p.strikethroughColor, p.strikethroughTint,
                                 Rect{c.x, b + p.strikethroughOffset, c.x + c.width,
                                      b + p.strikethroughOffset + p.strikethroughWeight}});
    if (!c.face) continue;
    // The face outlives every composition; an owner-less reference lets the
    // catalogue's outline cache serve it.
    const FaceRef face(std::shared_ptr<const void>(), c.face);
    const Shared<GlyphOutline> outline = catalogue.glyph_outline(face, c.glyph);
    if (!outline || outline->empty()) continue;
    const double k = p.skew != 0 ? -std::tan(p.skew * std::numbers::pi / 180) : 0.0;
    Affine g{c.xScale, 0, k * c.yScale, c.yScale, c.x, b + c.yOffset};
    if (sideways)
      if (const auto r = sideways_glyph_transform(line, c)) g = affine_multiply(*r, g);
    auto run = std::find_if(out.runs.begin(), out.runs.end(),
                            [&](const GlyphRun& r) { return r.runPaint == c.styleIndex; });
    if (run == out.runs.end()) {
      out.runs.push_back({c.styleIndex, {}, {}});
      run = out.runs.end() - 1;
    }
    const std::size_t from = run->path.size();
    append_mapped(run->path, *outline, g);
    const BezPath placed(run->path.begin() + static_cast<std::ptrdiff_t>(from), run->path.end());
    if (const auto box = bez_control_bounds(placed)) run->glyphs.push_back(GlyphStamp{outline, g, *box});
    ++out.glyphCount;
  }
  std::optional<Rect> bounds;
  for (const GlyphRun& r : out.runs) {
    const auto rb = bez_control_bounds(r.path);
    if (!rb) continue;
    const RunStyle& p = story.runStyles[r.runPaint];
    const double grow = p.stroke != "[None]" && !p.stroke.empty() ? p.strokeWeight : 0.0;
    bounds = unite(bounds, Rect{rb->x0 - grow, rb->y0 - grow, rb->x1 + grow, rb->y1 + grow});
  }
  for (const TextDecoration& d : out.decorations) bounds = unite(bounds, d.rect);
  out.nonEmpty = !out.runs.empty() || !out.decorations.empty();
  out.bounds = bounds.value_or(Rect{});
  return out;
}

Shared<FrameGlyphs> FrameGlyphCache::frame_glyphs(std::uint64_t render_count,
                                                  const Shared<ComposedStory>& story,
                                                  const ComposedFrame& frame) {
  const Key key{story.get(), frame.frameId};
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.stamp = render_count;
    return it->second.glyphs;
  }
  FrameGlyphs built;
  built.lines.reserve(frame.lines.size());
  for (const ComposedLine& line : frame.lines) {
    built.lines.push_back(build_line_glyphs(*story, line, frame.vertical));
    built.glyphCount += built.lines.back().glyphCount;
  }
  Shared<FrameGlyphs> shared = share(std::move(built));
  insert(render_count, story, frame.frameId, shared);
  return shared;
}

void FrameGlyphCache::insert(std::uint64_t render_count, const Shared<ComposedStory>& story, Id frame,
                             Shared<FrameGlyphs> glyphs) {
  const Key key{story.get(), frame};
  if (auto it = entries_.find(key); it != entries_.end()) {
    total_ -= it->second.glyphs->glyphCount;
    entries_.erase(it);
  }
  total_ += glyphs->glyphCount;
  entries_.emplace(key, Entry{story, std::move(glyphs), render_count});
  trim(render_count);
}

void FrameGlyphCache::trim(std::uint64_t render_count) {
  if (total_ <= kHigh) return;
  std::vector<std::pair<std::uint64_t, Key>> order;
  order.reserve(entries_.size());
  for (const auto& [k, e] : entries_) order.emplace_back(e.stamp, k);
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [stamp, k] : order) {
    if (total_ <= kLow || stamp == render_count) break;
    auto it = entries_.find(k);
    total_ -= it->second.glyphs->glyphCount;
    entries_.erase(it);
  }
}

}  // namespace pm
