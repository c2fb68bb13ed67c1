#pragma once
// The Find/Replace Font dialog: the document's fonts with the missing ones
// flagged, and the family and style to put in place of the one chosen.

#include "engine/command.h"

namespace pm {

struct UiApp;
struct OpenDialog;

void find_font_body(UiApp& app, OpenDialog& dialog);
// OK: "font.replace" when a font to find and a replacement family are
// chosen; null and no command otherwise.
CommandResult apply_find_font(UiApp& app, const OpenDialog& dialog);

}  // namespace pm
