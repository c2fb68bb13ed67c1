#pragma once
// The font family, font style and paragraph-style drop-downs that the
// control bar, the task bar and the text panels share; the family menu's body
// is the font family list (ui/shared/font_family_list.h). A choice
// runs its command through run_ui_command.

#include <string_view>

namespace pm {

struct UiApp;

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
