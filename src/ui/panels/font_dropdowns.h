#pragma once
// The font family, font style and paragraph-style drop-downs that the
// control bar, the task bar and the text panels share, with the one family
// list they all show. A choice runs its command through run_ui_command.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pm {

struct UiApp;
struct FontSet;

// One row of every font-family list.
struct FontFamilyEntry {
  std::string family;                      // the catalogue's name, which commands receive
  std::optional<std::string> native_name;  // the family's localised name, when it has one
  std::uint8_t group = 0;                  // the catalogue's classification; lists order and separate by it
  friend bool operator==(const FontFamilyEntry&, const FontFamilyEntry&) = default;
};

// The native name unless names are shown in English or there is none.
const std::string& font_family_display_name(const FontFamilyEntry& entry, bool english_names);

// The families of the active document's font set (the catalogue without a
// document), one per family, sorted by group and then by the display name
// in lower case.
std::vector<FontFamilyEntry> font_family_entries(const UiApp& app);
// The font set of the active document; the catalogue's without one.
FontSet active_font_set(const UiApp& app);

// The entries as selectable rows, a separator where the group changes, the
// current family highlighted and the catalogue name as hover text where the
// display name differs. Answers the family clicked this frame (the last one
// when several were).
std::optional<std::string> font_family_list_ui(const UiApp& app, std::span<const FontFamilyEntry> entries,
                                               std::string_view current_family);

// The style a family change sends with it: "Regular" when the family has a
// style of that name, else its first style, else empty.
std::string style_for_family_change(std::span<const std::string> styles);

// Identity "font_family": sends "type.char" {"attrs": {"fontFamily",
// "fontStyle"}} for a chosen family, and "prefs.set" {"favoriteFonts"} when
// the favourites changed in the menu.
void font_family_dropdown(UiApp& app, std::string_view current_family, float width);
// Identity "font_style": sends "type.char" {"attrs": {"fontStyle"}}.
void font_style_dropdown(UiApp& app, std::string_view family, std::string_view current_style, float width);
// Identity "para_style": sends "style.paragraph.apply" with
// "clearOverrides" false. The face shows "+" after the name when the
// paragraph has local overrides.
void paragraph_style_dropdown(UiApp& app, std::string_view current_style, bool overrides, float width);

}  // namespace pm
