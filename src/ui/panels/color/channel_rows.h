#pragma once
// One colour channel as a row: its letter, a ramp bar from 0 to full
// strength with a marker at the value (a press or a drag sets the value),
// and a number field of value × scale. `commit` is raised, never lowered,
// when the user finishes a change: a click on the bar, the end of a drag on
// the bar or the field, or the field losing the keyboard.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pm {

// The CMYK row; `channel` 0 to 3 (cyan, magenta, yellow, black). The ramp
// shows the one ink as the colour engine displays it.
void cmyk_channel_row(std::string_view letter, std::size_t channel, float& value, bool& commit, float scale,
                      std::string_view suffix);
// The RGB row; `channel` 0 to 2, the ramp in display sRGB as it is.
void rgb_channel_row(std::string_view letter, std::size_t channel, float& value, bool& commit, float scale,
                     std::string_view suffix);

// The width of the bar when `available` points remain in the row.
float channel_bar_width(float available);
// Where the marker's tip lies along a bar from x0, w wide.
float channel_marker_x(float x0, float w, float value);
// The number the field shows: value × scale, halves away from zero, held
// to 0 through scale.
int channel_field_number(float value, float scale);
// The ramp's colour of slice i (0 to 23) for the channel.
std::array<std::uint8_t, 3> cmyk_ramp_color(std::size_t channel, std::size_t i);
std::array<std::uint8_t, 3> rgb_ramp_color(std::size_t channel, std::size_t i);

}  // namespace pm
