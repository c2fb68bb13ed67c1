#pragma once
// Pointer, wheel and key input on the canvas turned into what the canvas
// does with it: zoom and scroll, space and middle-button panning, ruler
// guides dragged out, moved and removed ("guide.add", "guide.move",
// "guide.delete"), and the active tool's events (press, drag, release,
// hover, double click, the hand tool's hold) given to the engine's tool
// bridge in layout points. The gesture state lives in the toolkit's
// per-context memory, per pane where a split window needs it.

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/tool_bridge.h"
#include "ui/canvas/canvas_frame.h"
#include "ui/canvas/overlays/layout_guides.h"

namespace pm::canvas {

// The view settings every tool call of the canvas carries.
ViewSettings tool_view_settings(const UiApp& app);

// What the toolkit reported this frame, in screen points.
struct PointerFrameInput {
  bool hovered = false;  // the canvas region is under the pointer
  bool dragged = false;  // the canvas region is held and the pointer moved
  bool drag_started = false;
  bool clicked = false;  // a release completed a primary click on the region
  bool primary_pressed = false;
  bool primary_released = false;
  bool toolkit_double_click = false;
  bool middle_down = false;
  std::optional<ImVec2> press_origin;
  std::optional<ImVec2> latest;
  ImVec2 movement{0, 0};
  ImVec2 scroll{0, 0};  // screen points; positive y scrolls the content down
  double zoom_factor = 1;
  Mods mods;  // `space` is set from the space-pan rule, not here
  bool space_held = false;
  bool text_field_focused = false;            // a widget other than the canvas has the keys
  bool canvas_has_keys = false;               // the window has the focus and the keys go to the canvas
  double time = 0;                            // seconds
  ImVec2 region_min{0, 0}, region_max{0, 0};  // the canvas area, rulers included
};

// Reads this frame's input for the canvas region just drawn.
PointerFrameInput read_pointer_input(const CanvasPointerInput& in, const CanvasFrame& frame);

// The ruler-guide drag in progress.
struct GuideDrag {
  std::uint64_t target = 2;  // 2: a new guide; 0 or 1: an existing guide's spread kind
  std::uint64_t spread_index = 0;
  std::uint64_t page = 0;
  std::uint64_t index = 0;
  std::optional<ImVec2> pointer;
  bool vertical = false;
};
struct GuideHit {
  SpreadRef spread;
  std::size_t page = 0;
  std::size_t index = 0;
  bool vertical = false;
};
// The ruler guide under a screen point, within 3 screen points.
std::optional<GuideHit> guide_hit_test(const UiApp& app, const ViewTransform& t, ImVec2 s);

// The line the guide painter draws while a guide is dragged.
std::optional<overlay::GuideDragLine> guide_drag_line(ImGuiContext& ctx);
std::optional<GuideDrag> current_guide_drag(ImGuiContext& ctx);

// One call of the routing with the given input; answers the pointer events
// given to the tool, in order (for tests and the automation report).
std::vector<PointerEvent> route_pointer(UiApp& app, CanvasHost& host, const CanvasFrame& frame,
                                        const PointerFrameInput& input);

// The pointer hook the canvas frame calls once per pane.
void canvas_pointer(UiApp& app, CanvasHost& host, const CanvasPointerInput& in);

// Installs the pointer routing and the frame's tail (tool feedback, rulers,
// cursor) on the canvas.
void install_pointer_hooks(CanvasHost& host);

}  // namespace pm::canvas
