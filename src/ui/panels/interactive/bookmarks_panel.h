#pragma once
// The Bookmarks panel: the document's bookmarks (the outline of an exported
// PDF), a new one for the page in view, a jump to a bookmark's page and
// deleting one.

namespace pm {

struct UiApp;

void show_bookmarks_panel(UiApp& app);

}  // namespace pm
