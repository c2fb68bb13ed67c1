#pragma once
// The row at the top of the font family menu: a search field and the
// "Favorites" toggle. The menu owns both values and does the filtering.

#include <string>
#include <string_view>

namespace pm {

// `language` is the interface language ("" for English).
void font_menu_search_row(std::string& search, bool& favourites_only, std::string_view language);

}  // namespace pm
