#pragma once
// How a panel is written. A panel body is a function of the `UiApp` and of
// what it reads: the active document, the selection summary and the lists
// that queries (`run_command` of a query) answer. It keeps no state of its
// own between frames beyond the toolkit's memory under its ids, and it
// changes documents only through `run_ui_command`, never by touching a
// document. So a test can draw it in a toolkit context without a window,
// over an engine whose commands record what they were given.
//
//   void show_layers_panel(UiApp& app);   // ui/panels/layers/layers_panel.h
//
// Each panel lives in its own room `ui/panels/<panel>/` and includes no
// other room; what several share sits here in ui/panels/. The dock and the
// flyout reach it through `show_panel_body`.

namespace pm {

struct UiApp;

// A panel's body, drawn into the current toolkit window.
using PanelBody = void (*)(UiApp& app);

}  // namespace pm
