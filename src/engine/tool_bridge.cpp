#include "engine/tool_bridge.h"

#include <cmath>
#include <memory>
#include <utility>

#include "compose/compose_cache.h"
#include "doc/edit/doc_items.h"
#include "engine/engine.h"
#include "engine/gesture.h"
#include "engine/runner.h"
#include "tools/layout/canvas_layout.h"

namespace pm {
namespace {

constexpr double kMinZoom = 1e-6;

// What a tool call reads, held for the length of the call: the document and
// the cache by a second reference, the selection copied, the spreads laid
// out (once for each snapshot of the document).
class ToolCall {
 public:
  ToolCall(Engine& engine, const DocSlot& slot, const ViewSettings& view)
      : document_(slot.document),
        selection_(clone_selection(slot.selection)),
        cache_(engine.cache ? engine.cache : std::make_shared<ComposeCache>()),
        layout_(shared_layout(document_, slot.show_parents)),
        ctx_{.zoom = clamp_zoom(view.zoom),
             .active_layer = slot.active_layer,
             .document = *document_,
             .selection = selection_,
             .compose_cache = *cache_,
             .placements = layout_->placements,
             .snap = sanitized(view.snap)} {}

  ToolCall(const ToolCall&) = delete;
  ToolCall& operator=(const ToolCall&) = delete;

  const ToolContext& ctx() const { return ctx_; }

 private:
  static SnapSettings sanitized(SnapSettings snap) {
    if (!std::isfinite(snap.snap_zone)) snap.snap_zone = SnapSettings{}.snap_zone;
    return snap;
  }
  static double clamp_zoom(double zoom) {
    if (!std::isfinite(zoom)) return 1.0;
    return std::max(zoom, kMinZoom);
  }

  Shared<Document> document_;
  Selection selection_;
  std::shared_ptr<ComposeCache> cache_;
  std::shared_ptr<const CanvasLayout> layout_;
  ToolContext ctx_;
};

// Leaves text editing: the caret's frame (else its story's first frame)
// becomes the selection; without one only the text selection goes.
void exit_text_editing(DocSlot& slot) {
  Selection& selection = slot.selection;
  if (!selection.text) return;
  const TextSelection text = std::move(*selection.text);
  selection.text.reset();
  const Document& doc = *slot.document;
  std::optional<Id> frame;
  if (text.frame && item_by_id(doc, *text.frame)) {
    frame = text.frame;
  } else if (const auto story = doc.stories.find(text.ref.story);
             story != doc.stories.end() && !story->second->frames.empty()) {
    frame = story->second->frames.front();
  }
  if (!frame) return;
  selection.items = {*frame};
  selection.cells.reset();
}

struct ApplyOne {
  Engine& engine;

  Result<void, CommandError> operator()(const tool_cmd::BeginGesture& c) const {
    return begin_gesture(engine, c.label);
  }
  Result<void, CommandError> operator()(const tool_cmd::Step& c) const {
    return gesture_step(engine, c.id, c.args);
  }
  Result<void, CommandError> operator()(const tool_cmd::EndGesture&) const { return end_gesture(engine); }
  Result<void, CommandError> operator()(const tool_cmd::CancelGesture&) const {
    cancel_gesture(engine);
    return {};
  }
  Result<void, CommandError> operator()(const tool_cmd::Run& c) const {
    CommandResult result = run_command(engine, c.id, c.args);
    if (!result) return Err(std::move(result).error());
    return {};
  }
  Result<void, CommandError> operator()(const tool_cmd::ShowDialog& c) const {
    engine.requests.push_back(DialogRequest{c.id, c.fields});
    return {};
  }
  Result<void, CommandError> operator()(const tool_cmd::SwitchTool& c) const {
    set_tool(engine, c.id);
    return {};
  }
  Result<void, CommandError> operator()(const tool_cmd::View& c) const {
    engine.requests.push_back(ViewRequest{view_request_json(c.request)});
    return {};
  }
};

bool finite_point(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

}  // namespace

Tool& current_tool(Engine& engine) {
  if (!engine.tool) engine.tool = create_tool("selection");
  return *engine.tool;
}

void set_tool(Engine& engine, std::string_view id) {
  Tool& current = current_tool(engine);
  if (current.id() != id) {
    // A drag under way cannot finish once its tool is gone: put the document
    // back rather than leave a gesture open that would swallow the undo
    // steps of every later command.
    if (current.is_active()) cancel_gesture(engine);
    engine.tool = create_tool(id);
  }
  if (id != "type")
    if (DocSlot* slot = engine.active_slot()) exit_text_editing(*slot);
}

Result<void, CommandError> apply_tool_commands(Engine& engine, const ToolCommands& commands) {
  for (const ToolCommand& command : commands)
    if (Result<void, CommandError> r = std::visit(ApplyOne{engine}, command); !r) return r;
  return {};
}

Result<void, CommandError> tool_pointer_event(Engine& engine, const PointerEvent& event,
                                              const ViewSettings& view) {
  const DocSlot* slot = engine.active_slot();
  if (!slot || !finite_point(event.x, event.y)) return {};
  ToolCommands commands;
  {
    const ToolCall call(engine, *slot, view);
    commands = current_tool(engine).pointer(call.ctx(), event);
  }
  return apply_tool_commands(engine, commands);
}

Result<bool, CommandError> tool_key_event(Engine& engine, ToolKey key, Mods mods, const ViewSettings& view) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return false;
  ToolCommands commands;
  {
    const ToolCall call(engine, *slot, view);
    commands = current_tool(engine).key(call.ctx(), key, mods);
  }
  if (Result<void, CommandError> r = apply_tool_commands(engine, commands); !r)
    return Err(std::move(r).error());
  return !commands.empty();
}

Result<void, CommandError> tool_pointer_lost(Engine& engine, const ViewSettings& view) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return {};
  ToolCommands commands;
  {
    const ToolCall call(engine, *slot, view);
    commands = current_tool(engine).pointer_lost(call.ctx());
  }
  Result<void, CommandError> result = apply_tool_commands(engine, commands);
  // The button is up now, so no drag can finish a gesture the tool left open.
  if (const DocSlot* after = engine.active_slot(); after && after->gesture) cancel_gesture(engine);
  return result;
}

OverlayShapes tool_overlay(Engine& engine, const ViewSettings& view) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return {};
  const ToolCall call(engine, *slot, view);
  return current_tool(engine).overlay(call.ctx());
}

ToolCursor tool_cursor(Engine& engine, double x, double y, Mods mods, const ViewSettings& view) {
  const DocSlot* slot = engine.active_slot();
  if (!slot || !finite_point(x, y)) return ToolCursor::Arrow;
  const ToolCall call(engine, *slot, view);
  return current_tool(engine).cursor(call.ctx(), x, y, mods);
}

bool tool_edits_text(Engine& engine) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return false;
  const ToolCall call(engine, *slot, ViewSettings{});
  return current_tool(engine).edits_text(call.ctx());
}

}  // namespace pm
