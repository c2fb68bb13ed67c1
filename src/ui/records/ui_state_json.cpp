#include "ui/records/ui_state_json.h"

#include "ui/records/ui_json.h"
#include "ui/records/ui_records.h"
#include "ui/state/app_records.h"

namespace pm {

namespace {

json::Value floating_list(const std::vector<FloatingPanel>& panels) {
  json::Array a;
  for (const FloatingPanel& p : panels) a.push_back(floating_panel_to_json(p));
  return json::Value(std::move(a));
}

}  // namespace

std::string_view screen_mode_name(std::uint8_t mode) {
  auto names = json::EnumInfo<ScreenMode>::wire;
  return mode < names.size() ? names[mode] : names[0];
}

json::Value floating_panel_to_json(const FloatingPanel& panel) {
  return json::Value(json::Array{json::Value(panel.panel),
                                 json::Value(json::Array{f32_value(panel.x), f32_value(panel.y)})});
}

json::Value script_entry_to_json(const ScriptEntry& script) {
  return json::Value(json::Array{json::Value(script.first), json::Value(script.second)});
}

json::Value workspace_to_json(const SavedWorkspace& w) {
  json::Object o;
  json_map_insert_str(o, "name", w.name);
  json_map_insert_bool(o, "controlBar", w.controlBar);
  json_map_insert_bool(o, "taskBar", w.taskBar);
  json_map_insert_bool(o, "toolsDoubleColumn", w.toolsDoubleColumn);
  json_map_insert_str(o, "dockTab", w.dockTab);
  json_map_insert_bool(o, "dockExpanded", w.dockExpanded);
  json_map_insert_opt_string(o, "openPanel", w.openPanel);
  o.insert_or_assign("floating", floating_list(w.floating));
  return json::Value(std::move(o));
}

json::Value ui_state_to_json(const UiState& state) {
  // The record's own mapping gives the 53 members; the members holding
  // 32-bit reals are written again with the reals' shortest digits.
  json::Value v = json::to_value(state);
  json::Object& o = v.as_object();
  json_map_insert_f32(o, "storyEditorSize", state.storyEditorSize);
  json_map_insert_f32(o, "uiScale", state.uiScale);
  o.insert_or_assign("floating", floating_list(state.floating));
  json::Array workspaces;
  for (const SavedWorkspace& w : state.customWorkspaces) workspaces.push_back(workspace_to_json(w));
  o.insert_or_assign("customWorkspaces", json::Value(std::move(workspaces)));
  return v;
}

json::Value canvas_view_to_json(const CanvasViewRecord& view) {
  json::Object o;
  json_map_insert_f64(o, "zoom", view.zoom);
  o.insert_or_assign("origin", canvas_origin_to_json(view.x, view.y));
  json_map_insert_bool(o, "fitted", view.fitted);
  json_map_insert_u8(o, "rotation", view.rotation);
  return json::Value(std::move(o));
}

}  // namespace pm
