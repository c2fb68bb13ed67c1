#pragma once
// The content of a panel shown as a flyout next to the dock: a header strip
// with the title, a float button and a close button, and the panel's body
// below it. The shell's flyout host opens the window and calls this on
// every frame while the flyout is open.

#include <imgui.h>

#include <optional>
#include <string_view>

namespace pm {

struct UiApp;

struct PanelFlyoutInputs {
  ImVec2 screen_min, screen_max;  // the screen rectangle
  ImVec2 position;                // the flyout's top-left corner
  ImU32 header_color = 0, title_color = 0, button_color = 0;
  std::string_view title;
  bool* open = nullptr;  // cleared by the close button
  UiApp* app = nullptr;
  std::string_view panel_id;
};

inline constexpr float kPanelFlyoutWidth = 256;
inline constexpr float kPanelFlyoutHeaderHeight = 26;
// How far the header must be dragged (from where it was pressed) to turn
// the flyout into a floating panel.
inline constexpr float kPanelFlyoutTearDistance = 24;

// The most the flyout may be high: max(screen bottom − top − 12, 80).
float panel_flyout_max_height(float screen_bottom, float flyout_top);
// Where a torn-off flyout floats: after a far drag at the pointer less
// (20, 10) (the flyout's corner less (20, 10) without a pointer), after the
// float button at the corner less 30 in x and plus 30 in y.
ImVec2 panel_flyout_float_position(ImVec2 flyout, std::optional<ImVec2> pointer, bool dragged);

void show_panel_flyout(const PanelFlyoutInputs& in);

}  // namespace pm
