#pragma once
// The engine side of the canvas tools: every pointer event, tool key,
// overlay and cursor query goes through here to the current tool, with a
// context built afresh for the active document, and what the tool answers
// is carried out: commands through the runner, drags as gestures, tool
// switches at once, dialog and view requests queued for the interface.

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "engine/command_error.h"
#include "tools/lib/tool.h"

namespace pm {

struct Engine;

// What the canvas passes with each call: its zoom and the snapping and
// guide settings of the interface.
struct ViewSettings {
  double zoom = 1.0;  // screen pixels per point
  SnapSettings snap = {};
};

// The first command error, if any. An event with a coordinate that is not
// finite is dropped; without an active document nothing is called.
Result<void, CommandError> tool_pointer_event(Engine& engine, const PointerEvent& event,
                                              const ViewSettings& view);
// True when the tool answered with at least one command.
Result<bool, CommandError> tool_key_event(Engine& engine, ToolKey key, Mods mods, const ViewSettings& view);
// The pointer left the window or lost focus with the button down: the
// tool ends its drag (a gesture under way is cancelled).
Result<void, CommandError> tool_pointer_lost(Engine& engine, const ViewSettings& view);
OverlayShapes tool_overlay(Engine& engine, const ViewSettings& view);
ToolCursor tool_cursor(Engine& engine, double x, double y, Mods mods, const ViewSettings& view);
// With the default view settings.
bool tool_edits_text(Engine& engine);

// Makes the tool current (keeping it when it already is) and, for any tool
// but "type", turns a text selection into the selection of its frame.
void set_tool(Engine& engine, std::string_view id);
// The current tool, made ("selection") when there is none yet.
Tool& current_tool(Engine& engine);

// Carries the list out in order; the first failing entry stops it.
Result<void, CommandError> apply_tool_commands(Engine& engine, const ToolCommands& commands);

}  // namespace pm
