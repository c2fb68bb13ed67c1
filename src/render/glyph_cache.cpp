#include "render/glyph_cache.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "compose/queries.h"
#include "fonts/catalogue.h"

namespace pm {

namespace {

Rect unite(const std::optional<Rect>& a, const Rect& b) {
  if (!a) return b;
  return {std::min(a->x0, b.x0), std::min(a->y0, b.y0), std::max(a->x1, b.x1), std::max(a->y1, b.y1)};
}

// Calls `add` with each control point of the outline.
template <typename F>
void for_each_control_point(const BezPath& outline, F&& add) {
  for (const PathEl& el : outline)
    std::visit(
        [&](const auto& e) {
          using T = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<T, MoveTo> || std::is_same_v<T, LineTo>) {
            add(e.p);
          } else if constexpr (std::is_same_v<T, QuadTo>) {
            add(e.c);
            add(e.p);
          } else if constexpr (std::is_same_v<T, CurveTo>) {
            add(e.c1);
            add(e.c2);
            add(e.p);
          }
        },
        el);
}

// The bounds of the outline's control points once mapped, as the placed
// path's would be.
std::optional<Rect> mapped_control_bounds(const BezPath& outline, const Affine& g) {
  if (g.b == 0 && g.c == 0) {
    // Scale and translation only, as nearly every glyph is placed: rounding
    // is monotonic, so the mapped extremes are the outline's extremes mapped,
    // to the bit, and only those two corners need mapping.
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    bool any = false;
    for_each_control_point(outline, [&](Point p) {
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
      any = true;
    });
    if (!any) return std::nullopt;
    const Point lo = g.apply({x0, y0}), hi = g.apply({x1, y1});
    return Rect{std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::max(lo.x, hi.x), std::max(lo.y, hi.y)};
  }
  std::optional<Rect> out;
  for_each_control_point(outline, [&](Point p) {
    const Point q = g.apply(p);
    out = unite(out, Rect{q.x, q.y, q.x, q.y});
  });
  return out;
}

std::uint64_t word_of(double d) { return std::bit_cast<std::uint64_t>(d); }

void push_text(std::vector<std::uint64_t>& w, const std::string& s) {
  w.push_back(s.size());
  for (std::size_t i = 0; i < s.size(); i += 8) {
    std::uint64_t v = 0;
    for (std::size_t k = 0; k < 8 && i + k < s.size(); ++k)
      v |= std::uint64_t(static_cast<unsigned char>(s[i + k])) << (8 * k);
    w.push_back(v);
  }
}

bool stroked(const RunStyle& p) { return p.stroke != "[None]" && !p.stroke.empty(); }

// Everything build_line_glyphs reads of the line and of its run styles, as
// words: two lines with the same words have the same geometry. Without the
// baseline (upright lines only), the same geometry but for its height.
void line_content(std::vector<std::uint64_t>& w, const ComposedStory& story, const ComposedLine& line,
                  bool sideways, bool with_baseline = true) {
  w.clear();
  w.push_back(sideways ? 1 : 0);
  if (with_baseline || sideways) w.push_back(word_of(line.baseline));
  std::vector<std::uint32_t> styles;
  for (const GlyphCluster& c : line.clusters) {
    if (!c.drawable || c.styleIndex >= story.runStyles.size()) continue;
    if (std::find(styles.begin(), styles.end(), c.styleIndex) == styles.end()) styles.push_back(c.styleIndex);
    w.push_back(c.styleIndex);
    w.push_back(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(c.face)));
    w.push_back(c.glyph);
    for (const double v : {c.x, c.width, c.yOffset, c.xScale, c.yScale}) w.push_back(word_of(v));
    if (!sideways) continue;
    w.push_back((c.upright ? 1u : 0u) | (std::uint64_t{c.tcyGroup} << 1));
    if (c.tcyGroup != 0 && c.tcyGroup <= line.tcyGroups.size()) {
      const TcyPlacement& g = line.tcyGroups[c.tcyGroup - 1];
      for (const double v : {g.tcyAlong, g.tcyAcross, g.tcyEm}) w.push_back(word_of(v));
    }
  }
  for (const std::uint32_t i : styles) {
    const RunStyle& p = story.runStyles[i];
    w.push_back(i);
    w.push_back((p.underline ? 1u : 0u) | (p.strikethrough ? 2u : 0u));
    if (p.underline) {
      push_text(w, p.underlineColor);
      for (const double v : {double(p.underlineTint), p.underlineOffset, p.underlineWeight})
        w.push_back(word_of(v));
    }
    if (p.strikethrough) {
      push_text(w, p.strikethroughColor);
      for (const double v : {double(p.strikethroughTint), p.strikethroughOffset, p.strikethroughWeight})
        w.push_back(word_of(v));
    }
    w.push_back(word_of(p.skew));
    w.push_back(word_of(stroked(p) ? p.strokeWeight : 0.0));
  }
}

std::uint64_t content_hash(const std::vector<std::uint64_t>& w) {
  std::uint64_t h = 0x243F6A8885A308D3ull ^ w.size();
  for (const std::uint64_t v : w) h = std::rotl((h ^ v) * 0x9E3779B97F4A7C15ull, 29);
  return h;
}

}  // namespace

bool lines_draw_alike(const ComposedStory& a, const ComposedLine& la, const ComposedStory& b,
                      const ComposedLine& lb, bool sideways) {
  // A line moved up or down (every line below an edit that adds a line)
  // differs in its baseline: no need to go through its glyphs.
  if (word_of(la.baseline) != word_of(lb.baseline) || la.ascent != lb.ascent || la.descent != lb.descent ||
      la.leftX != lb.leftX || la.rightX != lb.rightX || la.endX != lb.endX ||
      la.keepViolation != lb.keepViolation || la.spacingGrade != lb.spacingGrade ||
      la.clusters.size() != lb.clusters.size())
    return false;
  thread_local std::vector<std::uint64_t> wa, wb;
  line_content(wa, a, la, sideways);
  line_content(wb, b, lb, sideways);
  return wa == wb;
}

namespace {

// The line's geometry at its baseline; of an upright line, also what
// placing it at another baseline needs (`heights`).
LineGlyphs build_line(const ComposedStory& story, const ComposedLine& line, bool sideways,
                      LineHeights* heights) {
  LineGlyphs out;
  const double b = line.baseline;
  FontCatalogue& catalogue = font_catalogue();
  std::vector<std::optional<Rect>> run_bounds;
  for (const GlyphCluster& c : line.clusters) {
    if (!c.drawable || c.styleIndex >= story.runStyles.size()) continue;
    const RunStyle& p = story.runStyles[c.styleIndex];
    if (p.underline) {
      out.decorations.push_back(
          {p.underlineColor, p.underlineTint,
           Rect{c.x, b + p.underlineOffset, c.x + c.width, b + p.underlineOffset + p.underlineWeight}});
      if (heights) heights->decorations.push_back({p.underlineOffset, p.underlineWeight});
    }
    if (p.strikethrough) {
      out.decorations.push_back({p.strikethroughColor, p.strikethroughTint,
                                 Rect{c.x, b + p.strikethroughOffset, c.x + c.width,
                                      b + p.strikethroughOffset + p.strikethroughWeight}});
      if (heights) heights->decorations.push_back({p.strikethroughOffset, p.strikethroughWeight});
    }
    if (!c.face) continue;
    // The face outlives every composition; an owner-less reference lets the
    // catalogue's outline cache serve it.
    const FaceRef face(std::shared_ptr<const void>(), c.face);
    const Shared<GlyphOutline> outline = catalogue.glyph_outline(face, c.glyph);
    if (!outline || outline->empty()) continue;
    const double k = p.skew != 0 ? -std::tan(p.skew * std::numbers::pi / 180) : 0.0;
    Affine g{c.xScale, 0, k * c.yScale, c.yScale, c.x, b + c.yOffset};
    std::optional<Rect> box;
    if (sideways) {
      if (const auto r = sideways_glyph_transform(line, c)) g = affine_multiply(*r, g);
      box = mapped_control_bounds(*outline, g);
    } else {
      // The box's height is added last: adding is monotonic, so the extremes
      // are those of the placed points to the bit, and a line moved to
      // another baseline gets the very boxes a fresh build gives.
      Affine level = g;
      level.f = 0;
      if (const auto b0 = mapped_control_bounds(*outline, level)) {
        box = Rect{b0->x0, b0->y0 + g.f, b0->x1, b0->y1 + g.f};
        heights->glyphs.push_back({c.yOffset, b0->y0, b0->y1});
      }
    }
    auto run = std::find_if(out.runs.begin(), out.runs.end(),
                            [&](const GlyphRun& r) { return r.runPaint == c.styleIndex; });
    if (run == out.runs.end()) {
      out.runs.push_back({c.styleIndex, {}});
      run_bounds.emplace_back();
      run = out.runs.end() - 1;
    }
    if (box) {
      run->glyphs.push_back(GlyphStamp{outline, g, *box});
      auto& rb = run_bounds[static_cast<std::size_t>(run - out.runs.begin())];
      rb = unite(rb, *box);
    }
    ++out.glyphCount;
  }
  std::optional<Rect> bounds;
  for (std::size_t i = 0; i < out.runs.size(); ++i) {
    const auto& rb = run_bounds[i];
    if (!rb) continue;
    const RunStyle& p = story.runStyles[out.runs[i].runPaint];
    const double grow = stroked(p) ? p.strokeWeight : 0.0;
    bounds = unite(bounds, Rect{rb->x0 - grow, rb->y0 - grow, rb->x1 + grow, rb->y1 + grow});
  }
  for (const TextDecoration& d : out.decorations) bounds = unite(bounds, d.rect);
  out.nonEmpty = !out.runs.empty() || !out.decorations.empty();
  out.bounds = bounds.value_or(Rect{});
  return out;
}

}  // namespace

LineGlyphs build_line_glyphs(const ComposedStory& story, const ComposedLine& line, bool sideways) {
  LineHeights heights;
  return build_line(story, line, sideways, sideways ? nullptr : &heights);
}

LineGlyphs moved_line_glyphs(const LineGlyphs& from, const LineHeights& heights, const ComposedStory& story,
                             double baseline) {
  LineGlyphs out = from;
  const double b = baseline;
  std::size_t k = 0;
  std::optional<Rect> bounds;
  for (GlyphRun& run : out.runs) {
    std::optional<Rect> rb;
    for (GlyphStamp& s : run.glyphs) {
      const auto& [y_offset, y0, y1] = heights.glyphs[k++];
      // The expressions of build_line, so that the result is the same to the bit.
      s.glyph.f = b + y_offset;
      s.box.y0 = y0 + s.glyph.f;
      s.box.y1 = y1 + s.glyph.f;
      rb = unite(rb, s.box);
    }
    if (!rb) continue;
    const RunStyle& p = story.runStyles[run.runPaint];
    const double grow = stroked(p) ? p.strokeWeight : 0.0;
    bounds = unite(bounds, Rect{rb->x0 - grow, rb->y0 - grow, rb->x1 + grow, rb->y1 + grow});
  }
  for (std::size_t i = 0; i < out.decorations.size(); ++i) {
    const auto& [offset, weight] = heights.decorations[i];
    Rect& r = out.decorations[i].rect;
    r.y0 = b + offset;
    r.y1 = b + offset + weight;
    bounds = unite(bounds, r);
  }
  out.bounds = bounds.value_or(Rect{});
  return out;
}

Shared<LineGlyphs> FrameGlyphCache::line_glyphs(std::uint64_t render_count, const ComposedStory& story,
                                                const ComposedLine& line, bool sideways) {
  line_content(scratch_, story, line, sideways, false);
  const std::uint64_t hash = content_hash(scratch_);
  const auto [first, last] = lines_.equal_range(hash);
  for (auto it = first; it != last; ++it)
    if (it->second.content == scratch_) {
      LineEntry& e = it->second;
      e.stamp = render_count;
      if (word_of(e.baseline) != word_of(line.baseline)) {
        // Only upright lines are kept without their baseline: the same
        // glyphs moved up or down.
        ++lines_moved_;
        e.glyphs = share(moved_line_glyphs(*e.glyphs, e.heights, story, line.baseline));
        e.baseline = line.baseline;
      }
      return e.glyphs;
    }
  ++lines_built_;
  LineHeights heights;
  Shared<LineGlyphs> built = share(build_line(story, line, sideways, sideways ? nullptr : &heights));
  line_total_ += built->glyphCount;
  lines_.emplace(hash, LineEntry{scratch_, built, line.baseline, std::move(heights), render_count});
  return built;
}

Shared<FrameGlyphs> FrameGlyphCache::frame_glyphs(std::uint64_t render_count,
                                                  const Shared<ComposedStory>& story,
                                                  const ComposedFrame& frame) {
  sweep(render_count);
  const Key key{story.get(), frame.frameId};
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.stamp = render_count;
    return it->second.glyphs;
  }
  FrameGlyphs built;
  built.lines.reserve(frame.lines.size());
  for (const ComposedLine& line : frame.lines) {
    built.lines.push_back(line_glyphs(render_count, *story, line, frame.vertical));
    built.glyphCount += built.lines.back()->glyphCount;
  }
  trim_lines(render_count);
  Shared<FrameGlyphs> shared = share(std::move(built));
  insert(render_count, story, frame.frameId, shared);
  return shared;
}

void FrameGlyphCache::insert(std::uint64_t render_count, const Shared<ComposedStory>& story, Id frame,
                             Shared<FrameGlyphs> glyphs) {
  const Key key{story.get(), frame};
  if (auto it = entries_.find(key); it != entries_.end()) erase(it);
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
    erase(entries_.find(k));
  }
}

void FrameGlyphCache::trim_lines(std::uint64_t render_count) {
  if (line_total_ <= kLineHigh) return;
  std::vector<std::pair<std::uint64_t, Lines::iterator>> order;
  order.reserve(lines_.size());
  for (auto it = lines_.begin(); it != lines_.end(); ++it) order.emplace_back(it->second.stamp, it);
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [stamp, it] : order) {
    if (line_total_ <= kLineLow || stamp == render_count) break;
    line_total_ -= it->second.glyphs->glyphCount;
    lines_.erase(it);
  }
}

void FrameGlyphCache::erase(Entries::iterator it) {
  total_ -= it->second.glyphs->glyphCount;
  entries_.erase(it);
}

void FrameGlyphCache::sweep(std::uint64_t render_count) {
  if (render_count == swept_) return;
  swept_ = render_count;
  for (auto it = entries_.begin(); it != entries_.end();) {
    const auto next = std::next(it);
    if (it->second.story.expired()) erase(it);
    it = next;
  }
}

}  // namespace pm
