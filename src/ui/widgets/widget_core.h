#pragma once
// What the painted widgets share: allocating a rectangle at the layout
// cursor with its interaction, ids, and label layout. For widget code only.

#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <string_view>

#include "ui/lib/text_layout.h"
#include "ui/lib/toolkit.h"

namespace pm::widget {

// Registers the rectangle as an item; with `click` (and an id) it reacts to
// clicks, otherwise it only reports hovering.
ui::Response interact(const ImRect& bb, ImGuiID id, bool click);
// Takes `size` from the current layout, then interact.
ui::Response allocate(ImVec2 size, ImGuiID id, bool click);
// The id of `salt` under the current window's id stack.
ImGuiID auto_id(std::string_view salt);
// The width the current layout still offers.
float available_width();
// A label: translated, laid out right to left where needed.
ui::GalleyRef label_galley(std::string_view text, float size, std::string_view family, ImU32 color);
// A label translated and laid out by the toolkit alone.
ui::GalleyRef plain_galley(std::string_view text, float size, ImU32 color);
// Draws the galley so that the point (ax, ay) of its box (0 left or top, 1
// right or bottom) lies at `anchor`.
void paint_galley_at(ImDrawList& list, const ui::Galley& galley, ImVec2 anchor, float ax, float ay);
// Two joined segments through (c − dx, c − dy), (c + dy below), (c + dx, c − dy):
// pointing down for dy > 0, up for dy < 0.
void paint_chevron(ImDrawList& list, ImVec2 c, float dx, float dy, ImU32 color);

// Makes a named family at a size (points) the current font of the toolkit's
// own widgets until the end of the scope.
class ScopedFont {
 public:
  ScopedFont(std::string_view family, float size);
  ~ScopedFont();
  ScopedFont(const ScopedFont&) = delete;
  ScopedFont& operator=(const ScopedFont&) = delete;
};

// Whether the key went down in this frame (the key map's index of an
// ImGuiKey_ value).
bool key_pressed(ImGuiKey key);
// The same, and the press is taken: nothing drawn after it in this frame
// sees the key go down.
bool take_key_press(ImGuiKey key);

// Puts `text` into the text field being typed in (`edit_id`), so that it
// shows it from this frame on: the caret goes to the end, or with
// `keep_caret` stays where it was, held to the new text.
void replace_active_text(ImGuiID edit_id, const std::string& text, bool keep_caret);

}  // namespace pm::widget
