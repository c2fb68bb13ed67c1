#pragma once
// The per-frame layout of the main window: the application bar, control
// bar and status bar, the tools column, the dock with its icon column, the
// central area, the second window, and the windows above them (the panel
// flyout and the floating panels). Also the panel tables, the floating-panel
// list and the small widgets the bars are made of.
//
// ImGui 1.86 has no edge panels: each one is a fixed window cut from the
// rectangle the earlier ones left, in the order they are drawn.

#include <imgui.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/app_state.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/generated_submenus.h"

namespace pm::canvas {
struct CanvasHost;
}

namespace pm::frame {

// Sizes in interface points.
inline constexpr float kAppBarHeight = 43;
inline constexpr float kControlBarHeight = 59;
inline constexpr float kStatusBarHeight = 17;
inline constexpr float kIconColumnWidth = 37;
inline constexpr float kDockFirstWidth = 253;
inline constexpr float kDockMinWidth = 220;
inline constexpr float kDockMaxWidth = 420;
inline constexpr float kDockUnknownWidth = 280;  // the flyout's guess before the dock was drawn
inline constexpr float kFlyoutOffset = 262;
inline constexpr float kFlyoutTop = 120;
inline constexpr float kBrandBandHeight = 5;
inline constexpr float kFloatingPanelWidth = 256;

// 4c + 24 × 2^c + 16 for c = 0 (one column) or 1 (two): 40 or 68.
float tools_column_width(bool double_column);

// The flyout's rows (English titles, translated when shown).
std::span<const PanelInfo> flyout_panels();
// The English title of a panel id; "Panel" for an unknown one.
std::string_view panel_title(std::string_view id);
// The title in the interface language.
std::string panel_display_title(std::string_view id);

// Turns the panel into a floating window at (x, y): out of the flyout, one
// entry per id, the new one last.
void float_panel(UiApp& app, std::string_view id, float x, float y);

// The flyout's left edge: right − 37 − dock width − 262, the dock width
// being 0 when the dock is closed, else the remembered width or 280.
float flyout_left(float screen_right, bool dock_expanded, std::optional<float> remembered_dock_width);
// The dock width the toolkit remembers; none before the dock was drawn.
std::optional<float> remembered_dock_width(ImGuiContext& ctx);

// A rectangle in screen points.
struct FrameRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  friend bool operator==(const FrameRect&, const FrameRect&) = default;
};

// Where this frame put each element; none for one not drawn.
struct FrameRects {
  std::optional<FrameRect> app_bar, control_bar, status_bar, tools, dock, icon_column, central;
  std::optional<FrameRect> flyout, second_window;
  std::vector<FrameRect> floating;
  bool drawn = false;  // false: the interface was not ready yet
};

// What the application supplies beside the canvas: the application bar's
// content (the Home cluster and menu bar live in the application), and the
// window's repaint request. Each is optional.
struct FrameHooks {
  std::function<void(UiApp&)> app_bar_content;
  std::function<void()> repaint;
  // A frame after that many seconds.
  std::function<void(double seconds)> repaint_after;
  // Called with the clipboard text the frame takes from
  // `pending_clipboard_text`; empty: ImGui's clipboard.
  std::function<void(const std::string&)> set_clipboard;
  // Opens a web address that may be opened; empty: the system's opener.
  std::function<void(const std::string&)> open_url;
  // Windows above the panels that other parts of the interface draw (story
  // editor, dialog, about box, guide, Quick Apply); called in order.
  std::function<void(UiApp&)> windows_above;
};

// The whole interface of one frame. Answers where everything went.
FrameRects show_ui_frame(UiApp& app, canvas::CanvasHost& canvas, const FrameHooks& hooks = {});

// ----------------------------------------------------------- bar widgets

// 24 × 24 with a 28 × 20 box when selected or hovered and the icon in the
// 17 × 17 square at its centre. The tooltip is shown as given (already in
// the interface language).
ui::Response tool_button(std::string_view icon, bool selected, std::string_view tooltip);
// 16 × 16, the icon in the icon colour.
ui::Response frame_icon_button(std::string_view icon, std::string_view tooltip);
// An 11-point strip across the available width with `glyph` at its right end.
void dock_header_strip(const UiPalette& palette, std::string_view glyph);

// ------------------------------------------------------------ panel bodies

// The body of panel `id` (panels not built yet leave it empty).
void show_panel_body(UiApp& app, std::string_view id);
// The body of the dock's current tab.
void show_dock_tab_body(UiApp& app);

}  // namespace pm::frame
