#pragma once
// The end of the canvas frame: the power-zoom target, the active tool's
// feedback shapes, the rulers, and the pointer cursor, including the
// cursors the window system offers no shape for (crosshair, hands, zoom,
// alias, copy), which are drawn at the pointer.

#include <imgui.h>

#include <cstdint>
#include <optional>

#include "tools/lib/tool.h"
#include "ui/canvas/canvas_frame.h"

namespace pm::canvas {

// What a tool cursor code shows: a system cursor, or one we draw.
enum class DrawnCursor : std::uint8_t { None, Crosshair, Alias, OpenHand, ClosedHand, ZoomIn, ZoomOut, Copy };
struct CursorChoice {
  ImGuiMouseCursor system = ImGuiMouseCursor_Arrow;  // ImGuiMouseCursor_None when drawn
  DrawnCursor drawn = DrawnCursor::None;
  friend bool operator==(const CursorChoice&, const CursorChoice&) = default;
};
CursorChoice cursor_for(ToolCursor code);

// Draws a cursor of our own with its hot spot at `at`.
void draw_cursor(ImDrawList& list, DrawnCursor cursor, ImVec2 at);

// Draws the tool's feedback shapes, in list order.
void draw_tool_shapes(ImDrawList& list, const ViewTransform& t, const OverlayShapes& shapes,
                      const UiPalette& palette);

// The frame's tail hook.
void canvas_tail(UiApp& app, CanvasHost& host, const CanvasFrame& frame);

}  // namespace pm::canvas
