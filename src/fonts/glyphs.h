#pragma once
// Single-glyph questions about a face (glyph ids, advances, outlines, mark
// classes) and its vertical metrics. All values are in font units at the
// face's own variation coordinates; none of these fail.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "fonts/face.h"
#include "geom/path.h"

namespace pm {

// Outlines are drawing elements with y pointing down (baseline at y = 0).
using OutlineElement = PathEl;
using GlyphOutline = BezPath;

std::uint32_t glyph_for_char(const FontFace& face, std::uint32_t ch);
double glyph_advance(const FontFace& face, std::uint32_t glyph);
GlyphOutline build_glyph_outline(const FontFace& face, std::uint32_t glyph);
// None when glyph 0 has an outline of its own; otherwise a hollow box.
std::optional<GlyphOutline> notdef_box_outline(const FontFace& face);
bool is_mark_glyph(const FontFace& face, std::uint32_t glyph);
// The character map as (character, glyph) pairs in ascending character
// order, one per character; empty when the face has none.
std::vector<std::pair<char32_t, std::uint32_t>> face_char_map(const FontFace& face);

// --- vertical metrics (y up) ------------------------------------------------

struct VerticalMetrics {
  const FontFace* face = nullptr;      // for glyph bounding boxes; null when unreadable
  std::span<const std::uint8_t> vmtx;  // empty when absent
  std::uint16_t long_metrics = 0;
  std::span<const std::uint8_t> vorg;  // empty when absent
  double units_per_em = 1;
  double default_origin_y = 0;
};

std::pair<double, double> ideographic_em_box(const FontFace& face);
VerticalMetrics vertical_metrics(const FontFace& face);
double vertical_origin_y(const VerticalMetrics& metrics, std::uint32_t glyph);
std::pair<std::int32_t, std::int32_t> vertical_origin(const VerticalMetrics& metrics, const FontFace& face,
                                                      std::uint32_t glyph);
std::int32_t vertical_advance(const VerticalMetrics& metrics, std::uint32_t glyph);

}  // namespace pm
