#include "compose/path_text.h"

#include <cmath>
#include <numbers>
#include <variant>

#include "fonts/catalogue.h"
#include "geom/measure.h"

namespace pm {

namespace {

// The line's height on the path: which of its lines runs along it.
double reference_y(const ComposedLine& line, PathAlign align) {
  switch (align) {
    case PathAlign::Baseline:
      return line.baseline;
    case PathAlign::Ascender:
      return line.baseline - line.ascent;
    case PathAlign::Descender:
      return line.baseline + line.descent;
    case PathAlign::Center:
      return line.baseline - (line.ascent - line.descent) / 2;
  }
  return line.baseline;
}

}  // namespace

std::vector<StyledOutline> place_glyphs_on_path(const ComposedStory& story, const ComposedFrame& frame,
                                                const PathData& path, const PathType& type) {
  std::vector<StyledOutline> groups;
  const std::vector<PathSegment> segments = collect_path_segments(path_elements(path));
  double total = 0;
  for (const PathSegment& s : segments) total += s.length;
  if (segments.empty()) return groups;
  FontCatalogue& catalogue = font_catalogue();

  for (const ComposedLine& line : frame.lines) {
    const double ref = reference_y(line, type.align);
    for (const GlyphCluster& g : line.clusters) {
      if (!g.drawable || !g.face) continue;
      // The cache keys on the face; the face outlives the call.
      const FaceRef face(FaceRef(), g.face);
      const Shared<GlyphOutline> outline = catalogue.glyph_outline(face, g.glyph);
      if (!outline || outline->empty()) continue;
      const auto at = point_at_length(segments, total, type.flip, type.start + g.x + g.width / 2);
      if (!at) continue;
      const Point t{std::cos(at->angle), std::sin(at->angle)};
      const Point n{-t.y, t.x};
      const double skew = g.styleIndex < story.runStyles.size() ? story.runStyles[g.styleIndex].skew : 0;
      const double k = skew == 0 ? 0 : -std::tan(skew * std::numbers::pi / 180);
      const Point origin = at->point - (g.width / 2) * t + (line.baseline + g.yOffset - ref) * n;
      const Point along = g.xScale * t;
      const Point across = g.yScale * (n + k * t);
      const auto place = [&](Point p) { return origin + p.x * along + p.y * across; };

      std::size_t group = groups.size();
      for (std::size_t i = 0; i < groups.size(); ++i)
        if (groups[i].first == g.styleIndex) group = i;
      if (group == groups.size()) groups.emplace_back(g.styleIndex, BezPath{});
      BezPath& out = groups[group].second;
      for (const PathEl& el : *outline) {
        std::visit(
            [&](const auto& e) {
              using E = std::decay_t<decltype(e)>;
              if constexpr (std::is_same_v<E, MoveTo>)
                out.push_back(MoveTo{place(e.p)});
              else if constexpr (std::is_same_v<E, LineTo>)
                out.push_back(LineTo{place(e.p)});
              else if constexpr (std::is_same_v<E, QuadTo>)
                out.push_back(QuadTo{place(e.c), place(e.p)});
              else if constexpr (std::is_same_v<E, CurveTo>)
                out.push_back(CurveTo{place(e.c1), place(e.c2), place(e.p)});
              else
                out.push_back(ClosePath{});
            },
            el);
      }
    }
  }
  return groups;
}

}  // namespace pm
