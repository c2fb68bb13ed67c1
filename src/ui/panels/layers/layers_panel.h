#pragma once
// The Layers panel, the dock's "layers" tab: one row per layer (eye, lock,
// disclosure triangle, colour, name, active mark, selection square), the
// items of the current spread under each open layer, and a footer with the
// page, the layer count and the delete and new buttons. It keeps only the
// open state of each layer row, in the toolkit's memory under "layer_open".

#include <imgui.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/id.h"
#include "ui/lib/palette.h"

namespace pm {

struct UiApp;
struct Document;
struct Item;
struct Layer;

void show_layers_panel(UiApp& app);

// The two toggle columns of a row whose top-left corner is (x, y); answers
// (eye clicked, lock clicked).
std::pair<bool, bool> visibility_lock_toggles(UiApp& app, float x, float y, bool visible, bool locked,
                                              bool dimmed, std::string_view row_key);
// The selection square at the right end of the row; answers whether it was
// clicked.
bool layer_selection_square(UiApp& app, ImVec2 row_min, ImVec2 row_max, ImU32 color, bool selected,
                            bool small, std::string_view row_key);
// The text of an object row: the item's name, else a kind in angle brackets
// or the start of its story's text.
std::string layer_object_label(const Document& doc, const Item& item);
// "Page: 1, 3 Layers" in the interface language.
std::string layers_footer_text(std::string_view page_label, std::size_t layer_count);
void layers_footer(UiApp& app, std::optional<std::size_t> page_index, const Document& doc,
                   const UiPalette& palette, Id active_layer);
void layers_panel_buttons(UiApp& app, Id active_layer);
void layer_context_menu(UiApp& app, const Layer& layer);

}  // namespace pm
