#pragma once
// Small geometric list builders shared by the canvas, the right-to-left
// labels and the icon painter: glyph clusters and label sections selected by
// a byte range, the zigzag under misspelled words, the spread transforms of
// the canvas layout, the inner corners of a star and the icon grid. Each
// returns a new list in the order of its source.

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "doc/edit/selection.h"
#include "geom/transform.h"

namespace pm {

struct GlyphCluster;
struct SpreadPlacement;
namespace ui {
struct LayoutSection;
}

// Clusters of one line with text and a start in [start, end); a cluster
// reaching into the range from before it is not selected.
std::vector<std::reference_wrapper<const GlyphCluster>> clusters_in_range(
    std::span<const GlyphCluster> clusters, std::size_t start, std::size_t end);
// (x, x + width) of the same clusters.
std::vector<std::pair<double, double>> cluster_extents_in_range(std::span<const GlyphCluster> clusters,
                                                                std::size_t start, std::size_t end);

// A section cut to a byte range.
struct ClippedSection {
  const ui::LayoutSection* section = nullptr;
  std::size_t start = 0;
  std::size_t end = 0;
};
// The sections overlapping [start, end), each cut to it; touching ones are
// dropped.
std::vector<ClippedSection> clip_sections_to_range(std::span<const ui::LayoutSection> sections,
                                                   std::size_t start, std::size_t end);

// The zigzag from x0 to x1 on the baseline y0 in n steps, for steps first to
// last inclusive: odd steps lie 2 units below the baseline.
std::vector<ImVec2> squiggle_points(float x0, float y0, float x1, std::uint32_t n, std::uint32_t first,
                                    std::uint32_t last);

// Each placement's spread and transform.
std::vector<std::pair<SpreadRef, Affine>> placement_transforms(std::span<const SpreadPlacement> placements);

// Points 1, 3, 5, 7 and 9 of a ten-point star outline: its inner corners.
// Fewer than ten points give none.
std::vector<ImVec2> star_inner_points(std::span<const ImVec2> outline);

// The icon grid's scale for a rectangle: the smaller side over 20, a side
// that is not a number being ignored.
float icon_grid_scale(ImVec2 min, ImVec2 max);
// A grid point mapped into the rectangle (the grid centred, filling the
// smaller side).
ImVec2 icon_grid_point(ImVec2 grid, ImVec2 min, ImVec2 max);
std::vector<ImVec2> icon_grid_points(std::span<const ImVec2> grid, ImVec2 min, ImVec2 max);
// The arc of the rotate icon, steps [first, end) of 24, on the grid.
std::vector<ImVec2> rotate_arc_points(std::uint32_t first, std::uint32_t end);

}  // namespace pm
