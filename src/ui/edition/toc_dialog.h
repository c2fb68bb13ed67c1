#pragma once
// The table of contents: the dialog that gives each paragraph style a level
// ("toc.generate"), and the quick insertion of the Heading 1 / Heading 2
// paragraphs ("kestrova.insertToc").

#include "engine/command.h"
#include "ui/app_state.h"

namespace pm {

// "kvToc" with the title, page numbers on, and a level for every style the
// table may list (the last generated table's levels when there is one).
OpenDialog open_toc_dialog(const UiApp& app);
// The arguments of "toc.generate", or the message that keeps it from running.
CommandResult toc_dialog_arguments(UiApp& app, const json::Value& fields);
// The table goes in the selected text frame (cleared first, unless it
// already shows the table) or in a new frame on the page in view.
CommandResult apply_toc_dialog(UiApp& app, const OpenDialog& dialog);
CommandResult quick_insert_toc(UiApp& app);

}  // namespace pm
