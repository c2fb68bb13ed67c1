#include "tools/lib/tool.h"

#include <cmath>
#include <utility>

namespace pm {

ToolCommands Tool::pointer(const ToolContext&, const PointerEvent&) { return {}; }
ToolCommands Tool::key(const ToolContext&, ToolKey, Mods) { return {}; }
OverlayShapes Tool::overlay(const ToolContext&) const { return {}; }
ToolCursor Tool::cursor(const ToolContext&, double, double, Mods) const { return ToolCursor::Arrow; }
bool Tool::is_active() const { return false; }
bool Tool::edits_text(const ToolContext&) const { return false; }

ToolCommands Tool::pointer_lost(const ToolContext&) {
  if (!is_active()) return {};
  return {tool_cmd::CancelGesture{}};
}

json::Value mods_to_json(const Mods& mods) {
  json::Object o;
  o.insert_or_assign("shift", mods.shift);
  o.insert_or_assign("alt", mods.alt);
  o.insert_or_assign("cmd", mods.cmd);
  o.insert_or_assign("ctrl", mods.ctrl);
  o.insert_or_assign("space", mods.space);
  return json::Value(std::move(o));
}

Mods mods_from_json(const json::Value& value) {
  // Anything but a true boolean counts as not held.
  const auto flag = [&](std::string_view key) {
    const json::Value* v = value.find(key);
    return v != nullptr && v->is_bool() && v->as_bool();
  };
  return Mods{.shift = flag("shift"),
              .alt = flag("alt"),
              .cmd = flag("cmd"),
              .ctrl = flag("ctrl"),
              .space = flag("space")};
}

namespace {

// View requests may carry NaN or infinities from a degenerate gesture; JSON
// has no spelling for them.
json::Value finite_or_null(const json::Value& v) {
  switch (v.kind()) {
    case json::Kind::F64:
      return std::isfinite(v.as_f64()) ? v : json::Value();
    case json::Kind::Array: {
      json::Array out;
      out.reserve(v.as_array().size());
      for (const json::Value& e : v.as_array()) out.push_back(finite_or_null(e));
      return json::Value(std::move(out));
    }
    case json::Kind::Object: {
      json::Object out;
      for (const auto& [k, e] : v.as_object()) out.insert_or_assign(k, finite_or_null(e));
      return json::Value(std::move(out));
    }
    default:
      return v;
  }
}

json::Value member(std::string_view key, json::Value v) {
  json::Object o;
  o.insert_or_assign(std::string(key), std::move(v));
  return json::Value(std::move(o));
}

json::Value two_members(std::string_view k1, json::Value v1, std::string_view k2, json::Value v2) {
  json::Object o;
  o.insert_or_assign(std::string(k1), std::move(v1));
  o.insert_or_assign(std::string(k2), std::move(v2));
  return json::Value(std::move(o));
}

struct CommandToJson {
  json::Value operator()(const tool_cmd::BeginGesture& c) const { return member("begin", c.label); }
  json::Value operator()(const tool_cmd::Step& c) const { return two_members("step", c.id, "args", c.args); }
  json::Value operator()(const tool_cmd::EndGesture&) const { return member("end", true); }
  json::Value operator()(const tool_cmd::CancelGesture&) const { return member("cancel", true); }
  json::Value operator()(const tool_cmd::Run& c) const { return two_members("run", c.id, "args", c.args); }
  json::Value operator()(const tool_cmd::ShowDialog& c) const {
    return two_members("dialog", c.id, "fields", c.fields);
  }
  json::Value operator()(const tool_cmd::SwitchTool& c) const { return member("switchTool", c.id); }
  json::Value operator()(const tool_cmd::View& c) const { return member("view", finite_or_null(c.request)); }
};

}  // namespace

json::Value view_request_json(const json::Value& request) { return finite_or_null(request); }

json::Value tool_commands_to_json(const ToolCommands& commands) {
  json::Array out;
  out.reserve(commands.size());
  for (const ToolCommand& c : commands) out.push_back(std::visit(CommandToJson{}, c));
  return json::Value(std::move(out));
}

const std::vector<std::vector<ToolInfo>>& toolbox_tools() {
  static const std::vector<std::vector<ToolInfo>> table = {
      {{"selection", "Selection Tool", "V", "tool-selection"}},
      {{"directSelection", "Direct Selection Tool", "A", "tool-direct"}},
      {{"page", "Page Tool", "Shift+P", "tool-page"}},
      {{"gap", "Gap Tool", "U", "tool-gap"}},
      {{"contentCollector", "Content Collector Tool", "B", "tool-collector"},
       {"contentPlacer", "Content Placer Tool", "B", "tool-placer"}},
      {},
      {{"type", "Type Tool", "T", "tool-type"},
       {"typeOnPath", "Type on a Path Tool", "Shift+T", "tool-type-path"},
       {"verticalType", "Vertical Type Tool", std::nullopt, "tool-type-vertical"},
       {"verticalTypeOnPath", "Vertical Type on a Path Tool", std::nullopt, "tool-type-path"}},
      {{"line", "Line Tool", "\\", "tool-line"}},
      {{"pen", "Pen Tool", "P", "tool-pen"},
       {"addAnchor", "Add Anchor Point Tool", "=", "tool-pen-add"},
       {"deleteAnchor", "Delete Anchor Point Tool", "-", "tool-pen-delete"},
       {"convertDirection", "Convert Direction Point Tool", "Shift+C", "tool-anchor"}},
      {{"pencil", "Pencil Tool", "N", "tool-pencil"},
       {"smooth", "Smooth Tool", std::nullopt, "tool-smooth"},
       {"erase", "Erase Tool", std::nullopt, "tool-erase"}},
      {{"rectangleFrame", "Rectangle Frame Tool", "F", "tool-rect-frame"},
       {"ellipseFrame", "Ellipse Frame Tool", std::nullopt, "tool-ellipse-frame"},
       {"polygonFrame", "Polygon Frame Tool", std::nullopt, "tool-polygon-frame"}},
      {{"rectangle", "Rectangle Tool", "M", "tool-rect"},
       {"ellipse", "Ellipse Tool", "L", "tool-ellipse"},
       {"polygon", "Polygon Tool", std::nullopt, "tool-polygon"}},
      {},
      {{"scissors", "Scissors Tool", "C", "tool-scissors"}},
      {{"freeTransform", "Free Transform Tool", "E", "tool-free-transform"},
       {"rotate", "Rotate Tool", "R", "tool-rotate"},
       {"scale", "Scale Tool", "S", "tool-scale"},
       {"shear", "Shear Tool", "O", "tool-shear"}},
      {{"gradientSwatch", "Gradient Swatch Tool", "G", "tool-gradient"},
       {"gradientFeather", "Gradient Feather Tool", "Shift+G", "tool-gradient-feather"}},
      {},
      {{"note", "Note Tool", std::nullopt, "tool-note"}},
      {{"colorTheme", "Color Theme Tool", "Shift+I", "tool-color-theme"},
       {"eyedropper", "Eyedropper Tool", "I", "tool-eyedropper"},
       {"measure", "Measure Tool", "K", "tool-measure"}},
      {{"hand", "Hand Tool", "H", "tool-hand"}},
      {{"zoom", "Zoom Tool", "Z", "tool-zoom"}},
  };
  return table;
}

std::optional<ToolInfo> find_tool_info(std::string_view id) {
  for (const auto& group : toolbox_tools())
    for (const ToolInfo& info : group)
      if (info.id == id) return info;
  return std::nullopt;
}

std::optional<std::string_view> default_tool_shortcuts(std::string_view key) {
  for (const auto& group : toolbox_tools())
    for (const ToolInfo& info : group)
      if (info.shortcut && *info.shortcut == key) return info.id;
  return std::nullopt;
}

json::Value tool_list_json() {
  json::Array groups;
  for (const auto& group : toolbox_tools()) {
    json::Array entries;
    for (const ToolInfo& info : group) {
      json::Object o;
      o.insert_or_assign("id", info.id);
      o.insert_or_assign("label", info.label);
      o.insert_or_assign("shortcut", info.shortcut ? json::Value(*info.shortcut) : json::Value());
      o.insert_or_assign("icon", info.icon);
      entries.push_back(json::Value(std::move(o)));
    }
    groups.push_back(json::Value(std::move(entries)));
  }
  return json::Value(std::move(groups));
}

}  // namespace pm
