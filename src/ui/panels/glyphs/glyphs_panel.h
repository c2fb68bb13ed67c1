#pragma once
// The Glyphs panel: every character a face can draw as a grid, a search by
// character or code, the recently inserted ones, and a click inserting the
// character at the text cursor.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/catalogue.h"
#include "images/pixmap.h"

namespace pm {

struct UiApp;

struct GlyphsPanelState {
  std::string family;
  std::string style;
  std::string search;
  std::vector<char32_t> recent;  // newest first, at most 12
};

inline constexpr std::size_t kMaxShownGlyphs = 1200;
inline constexpr float kGlyphCell = 30;
// The grid image is made of tiles no taller than this (a texture side the
// devices take).
inline constexpr std::uint32_t kGlyphTileMaxPixels = 8192;

// "U+00E9", "U+1F600".
std::string glyph_code_label(char32_t c);
// "U+41" or "u+41" (trimmed) as an exact code; none otherwise.
std::optional<char32_t> glyph_search_code(std::string_view search);
bool glyph_matches_search(std::optional<char32_t> code, std::string_view search, char32_t c);
// The face's characters without controls, ascending, filtered by the search,
// at most 1200.
std::vector<char32_t> shown_glyphs(std::vector<char32_t> characters, std::string_view search);
// The newest first, without repeats, at most 12.
void push_recent_glyph(std::vector<char32_t>& recent, char32_t c);
// Columns for a width (at least 1).
std::uint32_t glyph_columns(float width);
// The index of the cell under a point relative to the grid's corner, when
// it names one of `count` characters.
std::optional<std::size_t> glyph_cell_at(std::uint32_t columns, std::size_t count, float x, float y);
// Rows of each tile of the grid image for `rows` rows of `cell` pixels.
std::vector<std::uint32_t> glyph_tile_rows(std::uint32_t rows, std::uint32_t cell);
// The grid image's tiles, top first: `columns` cells of `cell` pixels a row.
std::vector<Pixmap> glyph_grid_tiles(const FontSet& fonts, std::string_view family, std::string_view style,
                                     const std::vector<char32_t>& shown, std::uint32_t columns,
                                     std::uint32_t cell, std::uint32_t color);
// "1200 glyphs — click to insert at the text cursor", translated.
std::string glyphs_footer(bool french, std::size_t count);

void show_glyphs_panel(UiApp& app);

}  // namespace pm
