#pragma once
// The tool box: the canvas tools in groups (one or two columns, a flyout
// for each group of several tools), then the fill and stroke proxy, the
// text frame options button and the screen mode button. It changes nothing
// itself: a chosen tool is "tool.select", the proxy runs the fill and stroke
// commands, and some double-clicks open a dialog.

#include <imgui.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lib/tool.h"
#include "ui/lib/toolkit.h"
#include "ui/widgets/widgets.h"

namespace pm {

struct UiApp;

// One tool of the tool box; the same table the engine checks "tool.select"
// against, so that the two never disagree.
using ToolSpec = ToolInfo;
// The 21 slots of the tool box in screen order; an empty slot is a separator.
const std::vector<std::vector<ToolSpec>>& tool_groups();

// How long the pointer must rest on a group's button before its flyout opens.
inline constexpr float kToolFlyoutHoldSeconds = 0.35f;

// The shown tool of a group: the current tool when the group holds it, else
// its first tool.
const ToolSpec& shown_tool(const std::vector<ToolSpec>& group, std::string_view current);
// "Selection Tool (V)"; the label alone without a shortcut (translated).
std::string tool_hover_text(const ToolSpec& tool);

// Runs "tool.select" and closes any open flyout.
void select_tool(UiApp& app, std::string_view id);

// The stroke square: the colour as a frame around a hole in the panel fill,
// or the none chip when the stroke is no plain colour.
void paint_stroke_proxy(ImDrawList& list, ImVec2 min, ImVec2 max, const std::optional<ChipFill>& chip,
                        ImU32 panel_fill, ImU32 outline);

// Draws the whole column, `width` points wide.
void show_tools_panel(UiApp& app, float width);
// What the window's tools column draws: the tool box.
void tools_column_content(UiApp& app, float width);

}  // namespace pm
