#pragma once
// The font family lists of the interface: the plain list the properties
// panel's family popup shows, and the font menu's list with its search row,
// favourite stars and "Sample" previews. Neither runs a command: the chosen
// family goes back to the host, which sends it.

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/catalogue.h"
#include "fonts/font_lists.h"
#include "ui/lib/canvas_texture.h"

namespace pm {

struct UiApp;

// One family row: the English name (`family`), the native name when the
// font has one (`localized_family`) and the script group (`script_class`).
using FontFamilyEntry = FontMenuEntry;

// The fonts the active document sees: its own folder's, then the
// catalogue's (the catalogue alone without a document).
FontSet active_font_set(const UiApp& app);
// The families of the active font set, sorted by group and then by the name
// shown (following the English-names preference).
Shared<std::vector<FontFamilyEntry>> font_family_entries(const UiApp& app);
// The style a family starts in when chosen over text in `current`: that
// style when the family has it, else its weight or its slant alone ("Bold"
// for "Bold Italic"), else "Regular" when it has one, else its first
// style, else "".
std::string starting_style_of_family(const FontSet& set, std::string_view family,
                                     std::string_view current = "Regular");
// The same rule over a family's styles.
std::string style_for_family_change(std::span<const std::string> styles,
                                    std::string_view current = "Regular");

// The name a row shows: the native name unless English names are asked for.
std::string_view font_family_display_name(const FontFamilyEntry& entry, bool show_english);

// One selectable row per entry, a separator where the group changes, the
// current family highlighted and the English name as hover text when the
// native one is shown. Answers the family clicked this frame (the last one
// when several report a click).
std::optional<std::string> font_family_list_ui(const UiApp& app, std::span<const FontFamilyEntry> entries,
                                               std::string_view current);

// What the family list of a popup is handed: its entries and the family in
// use.
struct FontFamilyListState {
  Shared<std::vector<FontFamilyEntry>> entries;
  std::string current;
};
// font_family_list_ui inside a popup: a clicked family goes to `slot`
// (replacing what was there) and the popup closes.
void pick_font_family(const UiApp& app, const FontFamilyListState& state, std::optional<std::string>& slot);

// The font menu's colours (the built-in dark ones by default).
struct FontFamilyMenuColors {
  ImU32 text = IM_COL32(0xE9, 0xE7, 0xE0, 255);
  ImU32 star = IM_COL32(0x9A, 0xA3, 0xA5, 255);
  ImU32 star_favourite = IM_COL32(0xFF, 0x00, 0xBA, 255);
  ImU32 hover = IM_COL32(0x25, 0x2D, 0x31, 255);
  ImU32 current = IM_COL32(0x6B, 0x0A, 0x52, 255);
};
// The same colours from the palette stored in the toolkit.
FontFamilyMenuColors font_family_menu_colors();

// What the host of the font menu hands its list each frame. The list writes
// only the search text, the favourites-only flag, the favourites, the
// changed flag and the result.
struct FontFamilyMenu {
  std::string& search;
  bool& favourites_only;
  std::span<const FontFamilyEntry> entries;
  std::vector<std::string>& favourites;  // English names
  bool show_english = false;
  std::string_view current;  // the English name of the family in use
  FontFamilyMenuColors colors;
  bool& favourites_changed;           // set on every star click
  std::uint32_t font_set_number = 0;  // the active document's, 0 without one
  FontSet fonts;                      // what the previews are set in
  // Makes the previews' textures; none draws rows without previews.
  CanvasTextureFactory make_texture;
  std::optional<std::string>& result;  // the family chosen
};

// The body of the font menu: the search row, then one 24-point row per
// family that matches it: star, name and a "Sample" preview. A row click
// chooses the family and closes the menu; a star click marks or unmarks it.
void font_family_menu_list(const FontFamilyMenu& menu);

// The preview texture of a family for the menu's present key, rendered and
// kept in the toolkit's memory the first time; none when no texture could be
// made.
CanvasTexture* font_family_preview(const FontFamilyMenu& menu, const FontFamilyEntry& entry);

}  // namespace pm
