#pragma once
// The control bar under the application bar: the selection's position,
// size, scale, rotation and shear with the object groups in object mode;
// the character and paragraph values with the font, alignment and style
// controls in text mode. It keeps no document state: every frame shows what
// the engine reports, and a committed field sends one command.

#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.h"
#include "ui/widgets/spin_field.h"

namespace pm {

struct UiApp;

// Text mode with the Type tools or a text selection; object mode otherwise.
bool control_bar_text_mode(const UiApp& app);

// How a bar field holds its values: lengths of a box (above 0), positions
// and indents (any sign), or plain numbers (finite).
enum class BarFieldLimit : std::uint8_t { Size, Length, Number };
// The largest length a field takes, in points.
inline constexpr double kMaxBarLength = 1'000'000;

// Whether the value may be sent for a field of that kind.
bool bar_value_allowed(BarFieldLimit limit, double v);
// The status message for a refused value: names the field (as given, in
// English) and the range it takes, in the interface language.
std::string bar_refusal_message(std::string_view field, BarFieldLimit limit, const SpinFormat& format);

// Draws the bar for one frame in the current left-to-right row.
void show_control_bar(UiApp& app);
// The control-bar row of the window: item spacing, then the bar.
void show_control_bar_host(UiApp& app);

}  // namespace pm
