#pragma once
// The central area: the strip of document tabs above the canvas of the
// active document, which may be split into two panes side by side or show
// its second pane in a second window. Each pane has its own view, keyed by
// the slot's uid (bit 63 set for pane 1), and its own render state; one
// pane's state is installed at a time, and at the end of a frame it is the
// pane the user last clicked in.

#include <imgui.h>

#include <cstddef>
#include <optional>
#include <string>

#include "ui/app_state.h"

namespace pm::canvas {
struct CanvasHost;
}

namespace pm::frame {

inline constexpr float kTabStripHeight = 28;
// The button listing the open documents when their tabs do not fit.
inline constexpr float kTabListButtonWidth = 28;
inline constexpr float kSecondWindowWidth = 960;
inline constexpr float kSecondWindowHeight = 720;

// The text of one tab: "*" when unsaved, the name, " @ ", the zoom in whole
// percent, "%", and " [Preview]" on the active tab in preview mode.
std::string document_tab_label(std::string_view name, bool unsaved, double zoom_percent, bool active,
                               bool preview);
// The width of a tab with a label `label_width` points wide.
float document_tab_width(float label_width, bool active);
// 100 × the zoom of the document's view: for the active document its view
// in the current pane, for another its first pane's; 100 without a view.
double tab_zoom_percent(UiApp& app, const DocSlot& slot, bool active);

// Gives pane 1 of the active document a view when it has none: a copy of
// pane 0's (which the canvas then keeps as it is) or the default view.
void ensure_second_pane_view(UiApp& app);

// The tab strip; runs "file.close" or "file.activate" for a click. When the
// tabs do not fit, the active one is kept in view and a button at the right
// end lists every open document.
void show_document_tabs(UiApp& app);

// The content of the central panel. `divider` fills the band between split
// panes.
void show_central_area(UiApp& app, canvas::CanvasHost& canvas, bool presentation, ImU32 divider);

// The second window (an embedded window: the toolkit has no extra native
// viewports): pane 1 of the active document. Answers its rectangle when it
// was drawn.
struct SecondWindowRect {
  float x0, y0, x1, y1;
};
std::optional<SecondWindowRect> show_second_window(UiApp& app, canvas::CanvasHost& canvas, ImU32 fill);

}  // namespace pm::frame
