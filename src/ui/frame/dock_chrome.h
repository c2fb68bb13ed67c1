#pragma once
// The painted chrome of the panel hosts: the expanded dock's tab strip, the
// icon column's head, and a floating panel's title bar. Each draws around
// a body its host hands in and changes only the values it is given.

#include <imgui.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "ui/lib/palette.h"

namespace pm {

struct UiApp;

struct DockTab {
  std::string_view id;
  std::string_view label;
};
// Properties, Pages, Layers: the dock's tabs in their order.
extern const std::array<DockTab, 3> kDockTabs;

// The grip (the » strip), a 27-point strip of the three tabs (a click sets
// the dock tab), the menu icon, then `tab_body` in a frame with margins
// 10, 10, 4, 6.
void dock_tab_strip(const UiPalette& palette, UiApp& app, const std::function<void()>& tab_body);

// The grip (the « strip), 4 points of space, then the column of panel
// buttons `icon_column` draws, in a region of its own.
void icon_column_header(const UiPalette& palette, const std::function<void()>& icon_column);

struct FloatingTitleColors {
  ImU32 bar = IM_COL32(0x12, 0x17, 0x1A, 255);
  ImU32 title = IM_COL32(0xFF, 0xFF, 0xFF, 255);
  ImU32 glyph = IM_COL32(0x9A, 0xA3, 0xA5, 255);
};
// A title bar at least 200 × 24 points: the title, a dock button (sets
// `dock_request`) and a close button (clears `open`); then `body` below it.
void floating_panel_title_bar(const FloatingTitleColors& colors, std::string_view title, UiApp& app,
                              bool& open, bool& dock_request, const std::function<void()>& body);

}  // namespace pm
