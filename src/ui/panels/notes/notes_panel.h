#pragma once
// The Notes panel: the document's editorial notes, a new note at the text
// insertion point, selecting a note's anchor, turning a note into text and
// deleting one.

namespace pm {

struct UiApp;

void show_notes_panel(UiApp& app);

}  // namespace pm
