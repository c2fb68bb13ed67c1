#pragma once
// The tool interface: every tool of the tool box is a small state machine
// that takes pointer events and keys in canvas points, with a read-only view
// of the active document, and answers with tool commands (run a command,
// bracket a drag as one undo step, switch tool, open a dialog, move the
// view). Tools never change a document themselves.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/id.h"
#include "base/json/value.h"
#include "doc/document.h"
#include "doc/edit/selection.h"
#include "geom/point.h"

namespace pm {

class ComposeCache;
struct SpreadPlacement;

// Keys held with a pointer event or a tool key.
struct Mods {
  bool shift = false;
  bool alt = false;
  bool cmd = false;  // the platform command key (Ctrl on Windows)
  bool ctrl = false;
  bool space = false;
  friend bool operator==(const Mods&, const Mods&) = default;
};
// The automation form: an object with five optional booleans.
json::Value mods_to_json(const Mods& mods);
Mods mods_from_json(const json::Value& value);

enum class PointerKind : std::uint8_t { Press, Drag, Release, Hover, DoubleClick };

struct PointerEvent {
  double x = 0;  // canvas points
  double y = 0;
  PointerKind kind = PointerKind::Press;
  Mods mods;
};

// The only keys that reach a tool.
enum class ToolKey : std::uint8_t { Enter, Escape, Backspace, Delete, Up, Down, Left, Right, Home, End, Tab };

// What a tool reads; rebuilt by the engine for every call.
// The interface's snapping and guide settings, as the canvas passes them.
struct SnapSettings {
  double snap_zone = 4.0;  // screen pixels
  bool snap_to_guides = true;
  bool snap_to_document_grid = false;
  bool show_guides = true;
  bool smart_guides = true;
  bool align_edges = true;
  bool align_centers = true;
  bool smart_dimensions = true;
  bool smart_spacing = true;
  std::uint8_t units = 0;  // a `Unit` index
};

// What a tool reads; rebuilt by the engine for every call.
struct ToolContext {
  double zoom = 1.0;  // screen pixels per point, never below 1e-6
  Id active_layer = 0;
  const Document& document;
  const Selection& selection;
  ComposeCache& compose_cache;  // shared, internally locked
  const std::vector<SpreadPlacement>& placements;
  SnapSettings snap = {};

  bool snapping() const { return snap.snap_to_guides || snap.snap_to_document_grid || snap.smart_guides; }
  // n screen pixels in canvas points.
  double px(double n) const { return n / std::max(zoom, 1e-9); }
};

// One entry of a tool's answer.
namespace tool_cmd {
struct BeginGesture {
  std::string label;  // the undo step's name
};
// One step of a gesture: `args` are the whole change since the press.
struct Step {
  std::string id;
  json::Value args;
};
struct EndGesture {};
struct CancelGesture {};
struct Run {
  std::string id;
  json::Value args;
};
struct ShowDialog {
  std::string id;
  json::Value fields;
};
struct SwitchTool {
  std::string id;
};
// {"pan": [dx, dy]}, {"zoomAt": [x, y], "factor": f} or
// {"powerZoom": "start"|"move"|"end", "at": [x, y]}.
struct View {
  json::Value request;
};
}  // namespace tool_cmd

using ToolCommand =
    std::variant<tool_cmd::BeginGesture, tool_cmd::Step, tool_cmd::EndGesture, tool_cmd::CancelGesture,
                 tool_cmd::Run, tool_cmd::ShowDialog, tool_cmd::SwitchTool, tool_cmd::View>;
using ToolCommands = std::vector<ToolCommand>;

// A list of tool commands as JSON, for tests and the automation interface:
// [{"begin": label}, {"step": id, "args": {...}}, {"end": true},
//  {"cancel": true}, {"run": id, "args": {...}}, {"dialog": id, "fields": {...}},
//  {"switchTool": id}, {"view": {...}}].
json::Value tool_commands_to_json(const ToolCommands& commands);
// A `View` request as sent on: numbers that are not finite become null.
json::Value view_request_json(const json::Value& request);

// Feedback shapes, in canvas points.
namespace overlay {
struct MarqueeRect {
  Point a, b;  // corners in any order
};
struct TrailSegment {
  Point point;
  bool move_to = false;  // starts a run; otherwise continues it
};
struct Trail {
  std::vector<TrailSegment> segments;
  std::optional<std::array<std::uint8_t, 3>> color;
};
struct Line {
  Point a, b;
  std::array<std::uint8_t, 3> color{};
  bool dashed = false;
};
struct Label {
  std::string text;
  Point at;
};
struct SnapLine {
  Point a, b;
};
struct Measure {
  std::string text;
  Point a, b;
};
}  // namespace overlay

using OverlayShape = std::variant<overlay::MarqueeRect, overlay::Trail, overlay::Line, overlay::Label,
                                  overlay::SnapLine, overlay::Measure>;
using OverlayShapes = std::vector<OverlayShape>;

enum class ToolCursor : std::uint8_t {
  Arrow,
  DirectArrow,
  Move,
  Crosshair,
  ResizeHorizontal,
  ResizeVertical,
  ResizeNwSe,
  ResizeNeSw,
  Rotate,
  Pen,
  Text,
  Hand,
  HandGrabbing,
  ZoomIn,
  ZoomOut,
  Eyedropper,
  Duplicate,
  Place,
  NotAllowed,
};

// One tool; the engine owns the current one. Every operation but `id` has
// a default that does nothing.
class Tool {
 public:
  virtual ~Tool() = default;
  virtual std::string_view id() const = 0;
  virtual ToolCommands pointer(const ToolContext& ctx, const PointerEvent& event);
  virtual ToolCommands key(const ToolContext& ctx, ToolKey key, Mods mods);
  virtual OverlayShapes overlay(const ToolContext& ctx) const;
  virtual ToolCursor cursor(const ToolContext& ctx, double x, double y, Mods mods) const;
  virtual bool is_active() const;
  virtual bool edits_text(const ToolContext& ctx) const;
  // The pointer left the window or lost focus with the button down: a drag
  // under way ends as a cancel so that no gesture stays open.
  virtual ToolCommands pointer_lost(const ToolContext& ctx);
};

// One entry of the tool box.
struct ToolInfo {
  std::string_view id;
  std::string_view label;
  std::optional<std::string_view> shortcut;  // "B", "Shift+P"
  std::string_view icon;
};

// The tool box: 21 groups in order, a separator being an empty group.
const std::vector<std::vector<ToolInfo>>& toolbox_tools();
// The first entry with this id, compared byte for byte.
std::optional<ToolInfo> find_tool_info(std::string_view id);
// The id of the first entry whose shortcut is exactly `key`.
std::optional<std::string_view> default_tool_shortcuts(std::string_view key);
// What "tool.list" answers: an array of groups of {"id","label","shortcut","icon"}.
json::Value tool_list_json();

// A new tool in its starting state; an unknown id gives a tool that does
// nothing and calls itself "selection".
std::unique_ptr<Tool> create_tool(std::string_view id);

}  // namespace pm
