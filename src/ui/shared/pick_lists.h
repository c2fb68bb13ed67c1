#pragma once
// The pieces that short choice popups share: the swatch drop-down button,
// the popup's scrolling frame, and the pick lists. A list records the pick
// in a slot its owner holds for the frame and closes the popup around it;
// the owner reads the slot after drawing the popup and runs its command.

#include <imgui.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/lib/toolkit.h"
#include "ui/widgets/widgets.h"

namespace pm {

// The scroll height of a swatch list popup.
inline constexpr float kSwatchPopupMaxHeight = 320;
inline constexpr float kSwatchPopupWidth = 200;

// Closes the nearest enclosing popup or menu; outside one, nothing (the
// toolkit notes the misuse in debug builds).
void close_enclosing_popup();

// A vertical scroll area holding `list`: `width` wide (none: the width the
// popup offers, kept as its minimum when positive), as tall as the list up
// to `max_height`.
void popup_list_frame(std::optional<float> width, float max_height, const std::function<void()>& list);

// One selectable row per name, the current one highlighted; a click stores
// the name in `slot` and closes the popup. Rows after a pick still draw.
void pick_name_list(std::span<const std::string> names, std::string_view current,
                    std::optional<std::string>& slot);
// The same by position.
void pick_index_list(std::span<const std::string> labels, std::optional<std::size_t> current,
                     std::optional<std::size_t>& slot);
// pick_name_list showing the built-in style names in the interface
// language; the slot receives the name itself.
void pick_style_list(std::span<const std::string> names, std::string_view current, std::string_view language,
                     std::optional<std::string>& slot);

// A swatch as the lists show it.
struct SwatchPickEntry {
  std::string name;
  ChipFill fill;
};
// A 14 × 14 chip framed with `frame`, then the name as a selectable,
// highlighted when it is the current one; answers the name's response.
ui::Response swatch_pick_row(const ChipFill& fill, ImU32 frame, std::string_view name,
                             std::string_view current);
// One swatch_pick_row per entry; a click stores the name and closes the
// popup.
void swatch_pick_list(std::span<const SwatchPickEntry> swatches, ImU32 frame, std::string_view current,
                      std::optional<std::string>& slot);

// A 30 × 18 button: the chip (grey 160 when `current` is empty) framed with
// `frame`, and a chevron; a click opens, below it, a 200-point popup whose
// swatch list scrolls beyond 320 points. A pick goes to `slot`.
// `on_button`, when given, runs right after the button is laid out (while
// it is the last item).
void swatch_dropdown_button(std::string_view id, std::string_view current, const ChipFill& fill, ImU32 frame,
                            std::span<const SwatchPickEntry> swatches, std::optional<std::string>& slot,
                            const std::function<void()>& on_button = {});

}  // namespace pm
