#pragma once
// The two lists of the image import's table options: the text colour, from
// the document's swatches, and the font family. Drawn inside an open
// drop-down by whichever dialog or panel offers those options.

#include <span>
#include <string>

#include "base/json/value.h"
#include "ui/shared/font_family_list.h"

namespace pm {

struct UiApp;

// The active document's swatches but "[None]"; nothing without a document.
void image_table_color_list(const UiApp& app, std::string& color);
// The family list; a click sets the options' "fontFamily".
void image_table_font_list(const UiApp& app, std::span<const FontFamilyEntry> entries, json::Value& options);

}  // namespace pm
