#pragma once
// The interface state as the automation server reports it: the 53 members
// of "ui.json" as one object (keys sorted), a saved workspace, a canvas
// view. Reals that are not finite are null; 32-bit reals keep their own
// shortest digits.

#include <cstdint>
#include <string_view>

#include "base/json/value.h"
#include "ui/state/ui_state.h"

namespace pm {

struct CanvasViewRecord;

// "normal", "preview", "bleed", "slug", "presentation"; any other value
// "normal".
std::string_view screen_mode_name(std::uint8_t mode);

json::Value ui_state_to_json(const UiState& state);
json::Value workspace_to_json(const SavedWorkspace& workspace);
// {"fitted", "origin": {"x", "y"}, "rotation", "zoom"}.
json::Value canvas_view_to_json(const CanvasViewRecord& view);

// [panel id, [x, y]].
json::Value floating_panel_to_json(const FloatingPanel& panel);
// [name, script text].
json::Value script_entry_to_json(const ScriptEntry& script);

}  // namespace pm
