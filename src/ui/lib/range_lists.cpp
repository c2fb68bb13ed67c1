#include "ui/lib/range_lists.h"

#include <algorithm>
#include <cmath>

#include "compose/composed.h"
#include "tools/layout/canvas_layout.h"
#include "ui/lib/text_layout.h"

namespace pm {

namespace {

bool starts_in(const GlyphCluster& c, std::size_t start, std::size_t end) {
  return c.textLength != 0 && c.textStart >= start && c.textStart < end;
}

}  // namespace

std::vector<std::reference_wrapper<const GlyphCluster>> clusters_in_range(
    std::span<const GlyphCluster> clusters, std::size_t start, std::size_t end) {
  std::vector<std::reference_wrapper<const GlyphCluster>> out;
  for (const GlyphCluster& c : clusters)
    if (starts_in(c, start, end)) out.emplace_back(c);
  return out;
}

std::vector<std::pair<double, double>> cluster_extents_in_range(std::span<const GlyphCluster> clusters,
                                                                std::size_t start, std::size_t end) {
  std::vector<std::pair<double, double>> out;
  for (const GlyphCluster& c : clusters)
    if (starts_in(c, start, end)) out.emplace_back(c.x, c.x + c.width);
  return out;
}

std::vector<ClippedSection> clip_sections_to_range(std::span<const ui::LayoutSection> sections,
                                                   std::size_t start, std::size_t end) {
  std::vector<ClippedSection> out;
  for (const ui::LayoutSection& s : sections) {
    const std::size_t a = std::max(s.begin, start);
    const std::size_t b = std::min(s.end, end);
    if (a < b) out.push_back({&s, a, b});
  }
  return out;
}

std::vector<ImVec2> squiggle_points(float x0, float y0, float x1, std::uint32_t n, std::uint32_t first,
                                    std::uint32_t last) {
  std::vector<ImVec2> out;
  if (first > last) return out;
  out.reserve(std::size_t(last - first) + 1);
  for (std::uint64_t i = first; i <= last; ++i) {
    const float t = n == 0 ? 0.0f : float(double(i) / double(n));
    out.emplace_back(x0 + (x1 - x0) * t, i % 2 == 1 ? y0 + 2 : y0);
  }
  return out;
}

std::vector<std::pair<SpreadRef, Affine>> placement_transforms(std::span<const SpreadPlacement> placements) {
  std::vector<std::pair<SpreadRef, Affine>> out;
  out.reserve(placements.size());
  for (const SpreadPlacement& p : placements) out.emplace_back(p.spread, p.transform);
  return out;
}

std::vector<ImVec2> star_inner_points(std::span<const ImVec2> outline) {
  if (outline.size() < 10) return {};
  return {outline[1], outline[3], outline[5], outline[7], outline[9]};
}

float icon_grid_scale(ImVec2 min, ImVec2 max) {
  const float w = max.x - min.x;
  const float h = max.y - min.y;
  if (std::isnan(h)) return w / 20;
  if (std::isnan(w)) return h / 20;
  return std::min(w, h) / 20;
}

ImVec2 icon_grid_point(ImVec2 grid, ImVec2 min, ImVec2 max) {
  const float s = icon_grid_scale(min, max);
  const float cx = (min.x + max.x) / 2;
  const float cy = (min.y + max.y) / 2;
  return {grid.x * s + cx - 10 * s, grid.y * s + cy - 10 * s};
}

std::vector<ImVec2> icon_grid_points(std::span<const ImVec2> grid, ImVec2 min, ImVec2 max) {
  std::vector<ImVec2> out;
  out.reserve(grid.size());
  for (ImVec2 p : grid) out.push_back(icon_grid_point(p, min, max));
  return out;
}

std::vector<ImVec2> rotate_arc_points(std::uint32_t first, std::uint32_t end) {
  std::vector<ImVec2> out;
  for (std::uint32_t i = first; i < end; ++i) {
    const float t = float(i) / 23.0f * 4.6f - 0.6f;
    out.emplace_back(10.0f + 6.5f * std::cos(t), 10.0f - 6.5f * std::sin(t));
  }
  return out;
}

}  // namespace pm
