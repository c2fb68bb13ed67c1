#pragma once
// The Object States panel: the states of the selected multi-state object,
// showing one, releasing the object, and converting the selection into one.

namespace pm {

struct UiApp;

void show_states_panel(UiApp& app);

}  // namespace pm
