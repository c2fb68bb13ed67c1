#pragma once
// The value side of the colour picker: R, G and B as numbers, the same
// colour read as CMYK percentages, and a hexadecimal entry. Each call edits
// one 8-bit colour in place for one frame; the caller keeps it.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "ui/lib/palette.h"

namespace pm {

// "C 0%  M 100%  Y 100%  K 0%" for the colour (alpha ignored).
std::string cmyk_readout_text(Rgba8 color);
// The colour's red, green and blue as six lower-case hexadecimal digits.
std::string color_hex_digits(Rgba8 color);
// The opaque colour a typed text names (optional "#", three, six or eight
// digits, or a colour name); none when it names none.
std::optional<Rgba8> color_from_entry_text(std::string_view text);

// The grid "cp_rgb" of R, G and B drag values (0..255, truncated), the CMYK
// read-out and the hexadecimal row.
void color_value_panel_ui(Rgba8& color);
// "#" and a 70-point entry showing the colour's digits; a text that names a
// colour replaces it, any other is ignored (and shows the colour again on
// the next frame).
void color_hex_row_ui(Rgba8& color);

// The colour panel's colour modes in their order: 0 CMYK, 1 RGB, 2 Lab.
inline constexpr std::array<const char*, 3> kColorModeNames{"CMYK", "RGB", "Lab"};
// The colour-mode choice list: "Lab", "CMYK", "RGB", the current one
// selected; a choice sets `mode` at once. Answers whether one was chosen.
bool color_mode_option_list(int& mode);

}  // namespace pm
