#pragma once
// The Library panel: the Content Collector's conveyor (names and Clear),
// then the open object library: new or open a library file, add the
// selection as an item, and place or delete each item. It keeps nothing
// between frames.

namespace pm {

struct UiApp;

void show_library_panel(UiApp& app);

}  // namespace pm
