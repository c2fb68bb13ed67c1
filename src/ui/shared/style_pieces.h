#pragma once
// Pieces the paragraph and character style lists and the text sections'
// style header share: the header's three buttons, the button that makes a
// style from the selection, a style row's context menu and its Move to
// Group submenu. Each runs style commands through run_ui_command.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/json/value.h"

namespace pm {

struct UiApp;

enum class TextStyleKind { paragraph, character };

// "paragraph" or "character", as commands take it.
std::string_view text_style_kind_name(TextStyleKind kind);
// The group of a style: its name before the last "/"; empty without one.
std::string_view style_group_of(std::string_view full_name);

// Three 23 × 21 icon buttons: new style, clear overrides (a paragraph style
// applied at the selection only), and the styles panel as the dock's
// flyout. `current` is the style at the selection, empty for none.
void style_header_buttons(UiApp& app, TextStyleKind kind, std::string_view current);
// A 20-point "plus" button: a new style from the selection, always proposed
// as "… Style 1" (the engine numbers it on when the name is taken).
void new_style_from_selection_button(UiApp& app, TextStyleKind kind);

// The body of a style row's context menu: Apply "shown", Break Link to
// Style on the row of `current` (the style at the selection), and Move to
// Group for every style but the built-in "[…]" ones. `groups` are the
// style groups of the list, in its order.
void style_row_context_menu(UiApp& app, std::string_view full_name, std::string_view shown, bool paragraph,
                            const std::optional<std::string>& current, std::span<const std::string> groups);
// The Move to Group submenu: "[No Group]" for a grouped style, every other
// group, and a field for a new group sent on Enter. The field's unfinished
// text is kept per kind.
void style_group_menu(UiApp& app, std::string_view full_name, TextStyleKind kind,
                      std::span<const std::string> groups);

// {"kind", "names": [name], "group"}
json::Value style_group_args(TextStyleKind kind, std::string_view full_name, std::string_view group);

}  // namespace pm
