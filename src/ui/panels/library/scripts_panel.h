#pragma once
// The Scripts panel: the interface state's named command scripts, one of
// them selected (toolkit memory "scripts_sel") and edited in place; Run
// (or a double click) runs it through "script.run", New appends one from a
// template, Load… appends a file's text, Delete removes the selected one.

namespace pm {

struct UiApp;

void show_scripts_panel(UiApp& app);

}  // namespace pm
