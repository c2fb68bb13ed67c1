#pragma once
// The InDesign guide as a floating window of the interface frame.

namespace pm {

struct UiApp;

// Draws the guide while it is open; its buttons open an IDML file or close it.
void show_idml_help_window(UiApp& app);

}  // namespace pm
