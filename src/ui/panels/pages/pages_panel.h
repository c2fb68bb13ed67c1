#pragma once
// The Pages panel: the parent list, then every document spread as a row of
// page thumbnails around its spine, with the selection header and the
// footer's count and buttons. It reads the active document and changes it
// only through run_ui_command.

#include <cstddef>
#include <string>
#include <vector>

#include "doc/document.h"

namespace pm {

struct UiApp;

// "{pages} Pages in {spreads} Spreads", translated, with the counts.
std::string pages_footer_text(const Document& doc);
// "3 page(s) sélectionnée(s)".
std::string selected_pages_label(std::size_t count);
// The x of the spread's spine in its own coordinates.
double spread_spine(const Spread& spread);

// Draws the panel for one frame.
void show_pages_panel(UiApp& app);

// A size or margin typed or dragged in the page menu, held to its range.
float page_menu_clamp(float v, float lo, float hi);

// The context menu of a page thumbnail: `page` is the right-clicked page's
// document-wide index, `spread` its spread's index, `selected` the selected
// pages' indices, ascending.
void page_context_menu(UiApp& app, const Document& doc, std::size_t page, std::size_t spread,
                       const std::vector<std::size_t>& selected);

}  // namespace pm
