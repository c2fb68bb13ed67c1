#pragma once
// Outlines of the inside cells of a mask (an image's alpha, one byte a cell).

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "geom/point.h"

namespace pm {

// The closed outlines between inside (non-zero) and outside cells, in
// cell-corner units. Outer boundaries have positive signed area (clockwise on
// the page, y growing downwards), holes negative; diagonal neighbours are not
// joined. Outlines enclosing less than `min_area` are dropped, and the others
// simplified within `tolerance` (cells). A mask shorter than columns × rows
// counts its missing cells as outside.
std::vector<std::vector<Point>> trace_alpha_outline(std::span<const std::uint8_t> mask, std::size_t columns,
                                                    std::size_t rows, double tolerance, double min_area);

// The shoelace area of a closed polyline (positive clockwise on the page).
double signed_area(std::span<const Point> ring);

}  // namespace pm
