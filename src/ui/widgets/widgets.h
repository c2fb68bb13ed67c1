#pragma once
// The small painted controls every panel, bar and dialog shares, so that all
// of them have one look: text, icon, link, drop-down and "more" buttons,
// labels and headers, a separator, a checkbox, a segmented control and the
// colour chips of swatches. Each call takes its rectangle at the layout
// cursor of the current window, reads the palette and paints; the caller
// keeps every value.

#include <imgui.h>

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "ui/lib/palette.h"
#include "ui/lib/toolkit.h"

namespace pm {

struct Document;

// ------------------------------------------------------------------ palette

// The context's palette, or the dark theme's when none is stored.
UiPalette widget_palette();
ImU32 widget_color(const UiPalette& palette, std::size_t slot);

// ------------------------------------------------------------------- icons
// Icons are drawn by the installed icon set, the vector icons of
// ui/icons/icon_painter.h unless another is installed; with none installed
// an icon's place stays empty (its button and hover text remain).

using IconPainter =
    std::function<void(ImDrawList&, ImVec2 min, ImVec2 max, std::string_view name, ImU32 color)>;
// Replaces the icon painter (tests record with it); an empty one puts the
// built-in icons back.
void install_icon_painter(IconPainter painter);
// Draws the named icon fitted to the rectangle, through the installed set.
void paint_icon_slot(ImDrawList& list, ImVec2 min, ImVec2 max, std::string_view name, ImU32 color);

// ----------------------------------------------------------------- buttons

// width × 20, text centred; filled while pressed or hovered.
ui::Response small_text_button(std::string_view label, float width);
// Two small_text_buttons side by side, sharing the available width.
std::pair<bool, bool> button_pair(std::string_view first, std::string_view second);
// width × height; the icon is a square of side min(height − 4, 17) centred.
ui::Response tooltip_icon_button(std::string_view icon, bool selected, std::string_view hover_text,
                                 float width, float height);
// A square icon button of side `size`.
ui::Response icon_button(std::string_view icon, float size, bool selected, std::string_view hover_text);
// width × 21, the text underlined; the pointing hand while hovered.
ui::Response link_label_button(std::string_view text, float width);
// The face of a drop-down: the label and a chevron column at the right.
ui::Response dropdown_button_face(std::string_view label, float width, float height);
// The row of a list item with three dots at its right end; answers the dots'
// response.
ui::Response more_button(std::string_view hover_text);

// Chip fills: what a colour chip shows.
struct ChipNone {
  friend bool operator==(const ChipNone&, const ChipNone&) = default;
};
struct ChipSolid {
  Rgba8 color;
  friend bool operator==(const ChipSolid&, const ChipSolid&) = default;
};
struct ChipGradient {
  Rgba8 first;
  Rgba8 last;
  friend bool operator==(const ChipGradient&, const ChipGradient&) = default;
};
using ChipFill = std::variant<ChipNone, ChipSolid, ChipGradient>;

// size × size, the chip framed.
ui::Response swatch_chip_button(float size, const ChipFill& fill);

namespace detail {
// Places the next popup, a list at least `min_width` wide and at most
// `tallest` high, at `face` and inside the window: below it, or above it
// when the room below is short and there is more above.
void place_list_popup(const ui::Response& face, float min_width, float tallest);
// Draws the drop-down face; answers true while its popup is open, inside
// the popup (end_dropdown_popup must follow).
bool begin_dropdown_button(std::string_view label, float width);
void end_dropdown_button();
}  // namespace detail

namespace detail {
// Makes the open popup's content at least `width` wide.
void widen_dropdown_popup(float width);
}  // namespace detail

// The body of a drop-down's popup: at least as wide as the button (when its
// width is above 0), scrolling beyond 320 points and shrinking to a shorter
// list; answers what `body` drew.
template <class Body>
auto dropdown_popup_body(float width, Body&& body) -> decltype(body()) {
  if (width > 0) detail::widen_dropdown_popup(width);
  return body();
}

// A drop-down button 21 points high whose popup runs `body` in a scrolling
// area at most 320 points high, at least as wide as the button. Answers what
// the body returned, or nothing when the popup was not shown this frame.
template <class Body>
auto dropdown_button(std::string_view label, float width, Body&& body) -> std::optional<decltype(body())> {
  if (!detail::begin_dropdown_button(label, width)) return std::nullopt;
  std::optional<decltype(body())> result(dropdown_popup_body(width, body));
  detail::end_dropdown_button();
  return result;
}

// --------------------------------------------------------- labels and lines

// Available width × 33: the text in semibold, then a panel separator.
void section_header(std::string_view text);
// 7 points of space, the text (available width × 16), 3 points of space.
void group_label(std::string_view text);
// width × 21, the text right-aligned 2 points from the right edge.
void right_aligned_label(std::string_view text, float width);
// A line 1.5 points high across the panel, margins included.
void panel_separator();

// ------------------------------------------------------------------ choices

// A 12-point box and its label; a click inverts *flag and marks the response
// changed.
ui::Response themed_checkbox(bool& flag, std::string_view label);
// width × 20 split into equal segments; answers the clicked segment's index
// (the last when several were clicked), or nothing.
std::optional<std::size_t> segmented_control(std::span<const std::string_view> options, std::size_t selected,
                                             float width);

// ------------------------------------------------------------- colour chips

// One vertical strip of a gradient chip.
struct ChipStrip {
  float x0 = 0;
  float x1 = 0;
  Rgba8 color;
};
// The twelve strips of a gradient chip over [x0, x1], each overlapping the
// next by half a point, from `first` to `last`.
std::array<ChipStrip, 12> gradient_chip_strips(float x0, float x1, Rgba8 first, Rgba8 last);

// Paints a chip into a rectangle: a solid colour, a gradient, or white with
// a red diagonal for none.
void paint_swatch_chip(ImDrawList& list, ImVec2 min, ImVec2 max, const ChipFill& fill);
// The chip of a stroke: a frame of the colour around a hole; without a
// colour, the none chip with the hole outlined.
void paint_swatch_chip_framed(ImDrawList& list, ImVec2 min, ImVec2 max, std::optional<Rgba8> color,
                              Rgba8 hole);
// What a chip shows for the swatch of that name in the document.
ChipFill swatch_chip_fill(const Document& doc, std::string_view name, float tint);

}  // namespace pm
