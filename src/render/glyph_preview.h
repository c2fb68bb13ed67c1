#pragma once
// Text drawn for the interface outside any document: a grid of single
// characters of one face (the Glyphs panel) and one shaped line of sample
// text (the font list).

#include <cstdint>
#include <string_view>
#include <vector>

#include "fonts/catalogue.h"
#include "fonts/shape.h"
#include "images/pixmap.h"

namespace pm {

// `color`: red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
// At most 65535 pixels a side; cells past that are cut off.
Pixmap render_glyph_preview(const FontSet& fonts, std::string_view family, std::string_view style,
                            const std::vector<char32_t>& characters, std::uint32_t columns,
                            std::uint32_t cell, std::uint32_t color);

// At most 2048 by 512 pixels.
Pixmap render_font_sample(const FontSet& fonts, std::string_view family, std::string_view style,
                          std::string_view text, std::uint32_t pixel_height, std::uint32_t color);

// A right-to-left run's glyphs in logical order: groups of equal clusters
// sorted by cluster, stable, each group's glyphs kept in order.
std::vector<ShapedGlyph> logical_order(std::vector<ShapedGlyph> glyphs);

}  // namespace pm
