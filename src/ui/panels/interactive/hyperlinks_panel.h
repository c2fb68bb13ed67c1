#pragma once
// The Hyperlinks panel: the document's hyperlinks, a new one to a web or
// e-mail address from the selection, a jump to a hyperlink's source and
// deleting one.

#include <string>
#include <string_view>

#include "base/json/value.h"

namespace pm {

struct UiApp;

// The arguments "New" sends for the address text: {"email": …} after an
// exact "mailto:" prefix, else {"url": the whole text}.
json::Value hyperlink_create_args(std::string_view address);
// The hover text of a hyperlink's destination.
std::string hyperlink_destination_text(const json::Value& dest);

void show_hyperlinks_panel(UiApp& app);

}  // namespace pm
