#pragma once
// The Media panel: the playback options and the poster of the selected
// placed video or sound.

namespace pm {

struct UiApp;

void show_media_panel(UiApp& app);

}  // namespace pm
