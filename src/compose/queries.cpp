#include "compose/queries.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "fonts/face.h"
#include "fonts/glyphs.h"

namespace pm {

namespace {

struct LineRef {
  std::uint64_t frame = 0;
  const ComposedLine* line = nullptr;
};

// The line holding the offset: the one it lies inside, or that ends there
// and closes its paragraph; else the first line ending there, unless a
// later line starts there.
// Lines are in text order, so only the frames around the offset are read
// (peeked at first: reading a frame's lines makes them).
std::optional<LineRef> find_line(const ComposedStory& story, std::uint64_t offset) {
  std::optional<LineRef> fallback;
  for (std::size_t f = 0; f < story.frames.size(); ++f) {
    const ComposedLines& lines = story.frames[f].lines;
    if (lines.empty() || lines.peek(lines.size() - 1).textEnd() < offset) continue;
    if (lines.peek(0).textStart() > offset) break;
    for (const ComposedLine& line : lines) {
      if (line.textStart <= offset && offset < line.textEnd) return LineRef{f, &line};
      if (line.textEnd == offset) {
        if (line.endsHere) return LineRef{f, &line};
        if (!fallback) fallback = LineRef{f, &line};
      }
    }
  }
  return fallback;
}

bool any_rtl(const ComposedLine& line) {
  return std::any_of(line.clusters.begin(), line.clusters.end(), [](const GlyphCluster& c) { return c.rtl; });
}

}  // namespace

double caret_x_in_line(const ComposedLine& line, std::uint64_t offset) {
  for (const GlyphCluster& c : line.clusters) {
    if (c.textLength == 0) continue;
    if (c.textStart <= offset && offset < c.textStart + c.textLength) {
      const double f = static_cast<double>(offset - c.textStart) / static_cast<double>(c.textLength);
      return c.rtl ? c.x + (1 - f) * c.width : c.x + f * c.width;
    }
  }
  for (const GlyphCluster& c : line.clusters) {
    if (c.textLength == 0) continue;
    if (c.textStart > offset) return c.rtl ? c.x + c.width : c.x;
  }
  for (auto it = line.clusters.rbegin(); it != line.clusters.rend(); ++it) {
    if (it->textLength == 0) continue;
    return it->rtl ? it->x : line.endX;
  }
  return line.endX;
}

std::optional<CaretPosition> caret_position(const ComposedStory& story, std::uint64_t offset) {
  const auto found = find_line(story, offset);
  if (!found) return std::nullopt;
  const ComposedLine& line = *found->line;
  return CaretPosition{found->frame, caret_x_in_line(line, offset), line.baseline, line.ascent, line.descent};
}

bool line_direction_at(const ComposedStory& story, std::uint64_t offset) {
  const auto found = find_line(story, offset);
  if (!found) return false;
  for (const GlyphCluster& c : found->line->clusters)
    if (c.textLength > 0) return c.rtl;
  return false;
}

std::vector<CaretStop> line_caret_stops(const ComposedLine& line) {
  std::vector<std::uint64_t> offsets{line.textStart, line.textEnd};
  for (const GlyphCluster& c : line.clusters) {
    if (c.textLength == 0) continue;
    offsets.push_back(c.textStart);
    offsets.push_back(c.textStart + c.textLength);
  }
  std::sort(offsets.begin(), offsets.end());
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  std::vector<CaretStop> stops;
  for (const std::uint64_t o : offsets)
    if ((line.textStart <= o && o < line.textEnd) || o == line.textEnd)
      stops.emplace_back(o, caret_x_in_line(line, o));
  return stops;
}

std::optional<std::uint64_t> text_offset_at_point(const ComposedStory& story, std::uint64_t frame_index,
                                                  double x, double y) {
  if (frame_index >= story.frames.size()) return std::nullopt;
  const ComposedFrame& frame = story.frames[frame_index];
  if (frame.lines.empty()) return frame.textStart;

  const bool one_column = frame.columns.size() <= 1;
  const ComposedLine* best = nullptr;
  double best_distance = 0;
  for (const ComposedLine& line : frame.lines) {
    if (!one_column && !(line.leftX - 20 <= x && x <= line.rightX + 20)) continue;
    const double top = line.baseline - line.ascent, bottom = line.baseline + line.descent;
    const double d = y < top ? top - y : y > bottom ? y - bottom : 0;
    if (!best || d < best_distance) {
      best = &line;
      best_distance = d;
    }
  }
  if (!best) best = &frame.lines.front();
  const ComposedLine& line = *best;

  if (any_rtl(line)) {
    const std::vector<CaretStop> stops = line_caret_stops(line);
    if (stops.empty()) return std::nullopt;
    const CaretStop* nearest = &stops.front();
    for (const CaretStop& s : stops)
      if (std::fabs(s.second - x) < std::fabs(nearest->second - x)) nearest = &s;
    return nearest->first;
  }

  std::uint64_t running = line.textStart;
  double previous_mid = -std::numeric_limits<double>::infinity();
  for (const GlyphCluster& c : line.clusters) {
    if (c.textLength == 0) continue;
    const double mid = c.x + c.width / 2;
    if (previous_mid <= x && x < mid) return c.textStart;
    running = c.textStart + c.textLength;
    previous_mid = mid;
  }
  return line.endsHere ? line.textEnd : std::min(running, line.textEnd);
}

std::optional<std::uint64_t> visual_caret_step(const ComposedStory& story, std::uint64_t offset, bool left) {
  const auto found = find_line(story, offset);
  if (!found) return std::nullopt;
  const ComposedLine& line = *found->line;
  if (!any_rtl(line)) return std::nullopt;
  const double caret = caret_x_in_line(line, offset);
  const std::vector<CaretStop> stops = line_caret_stops(line);
  const CaretStop* pick = nullptr;
  for (const CaretStop& s : stops) {
    if (left) {
      if (s.second < caret - 0.01 && (!pick || s.second >= pick->second)) pick = &s;
    } else {
      if (s.second > caret + 0.01 && (!pick || s.second < pick->second)) pick = &s;
    }
  }
  if (!pick) return std::nullopt;
  return pick->first;
}

std::optional<Affine> sideways_glyph_transform(const ComposedLine& line, const GlyphCluster& cluster) {
  const double k = std::cos(std::numbers::pi / 2);  // 6.123233995736766e-17
  const double baseline = line.baseline;
  const TcyPlacement* group = cluster.tcyGroup != 0 && cluster.tcyGroup <= line.tcyGroups.size()
                                  ? &line.tcyGroups[cluster.tcyGroup - 1]
                                  : nullptr;
  if (!group && !cluster.upright) return std::nullopt;
  const FontFace* face = cluster.face;
  const double upem = face ? std::max(face->units_per_em, 1.0) : 1.0;
  // The face keeps its descent as a positive distance below the baseline.
  const double centre = face ? (face->ascent - face->descent) / 2 / upem : 0;
  if (group) {
    const double p = group->tcyAlong, q = group->tcyAcross, s = group->tcyEm;
    const double px = p + cluster.x;
    const double py = baseline + cluster.yOffset - centre * s;
    const double shift = p + q;
    return Affine{k, -1, 1, k, px - py + k * (shift - px), px + py - shift - k * py};
  }
  const double g = face ? glyph_advance(*face, cluster.glyph) * 0.5 * cluster.xScale : 0;
  const double v = face ? vertical_origin_y(vertical_metrics(*face), cluster.glyph) * cluster.yScale : 0;
  const double m = centre * upem * cluster.yScale;
  const double px = cluster.x + (v - m + g) / 2;
  const double py = baseline + cluster.yOffset + (g - m - v) / 2;
  return Affine{k, -1, 1, k, px - py - k * px, px + py - k * py};
}

}  // namespace pm
