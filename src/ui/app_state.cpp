#include "ui/app_state.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "engine/engine.h"
#include "engine/runner.h"
#include "ui/i18n/translate.h"

PM_JSON_INSTANTIATE_RECORD(pm::SavedWorkspace)
PM_JSON_INSTANTIATE_RECORD(pm::UiState)

namespace pm {

namespace {

constexpr std::string_view kBuiltinWorkspaces[] = {
    "Essentials", "Advanced", "Book", "Digital Publishing", "Interactive for PDF", "Printing and Proofing",
    "Typography"};

constexpr std::string_view kPanels[] = {"properties",      "pages",           "layers", "swatches",
                                        "paragraphStyles", "characterStyles", "stroke", "character",
                                        "paragraph",       "textWrap",        "links",  "table"};

constexpr UiActionInfo kActions[] = {
    {"window.workspace", "Workspace", "{name} — switch to the named built-in or saved workspace",
     std::nullopt},
    {"window.resetWorkspace", "Reset Workspace",
     "{} — back to the current workspace as saved (or its defaults)", std::nullopt},
    {"window.newWorkspace", "New Workspace…", "{name} — saves the current bars and panel arrangement",
     std::nullopt},
    {"window.deleteWorkspace", "Delete Workspace…", "{name}", std::nullopt},
    {"view.zoom", "Zoom To", "{zoom: 1.0 = 100%}", std::nullopt},
    {"window.panel", "Panel",
     "{panel: properties|pages|layers|swatches|paragraphStyles|characterStyles|stroke|character|paragraph|"
     "textWrap|links|table}",
     std::nullopt},
    {"window.taskBar", "Contextual Task Bar", "{} — shows or hides the contextual task bar", std::nullopt},
    {"app.language", "Interface Language", "{lang: \"fr\" for French, \"\" for English}", std::nullopt},
    {"app.palette", "Quick Apply…", "{} — search styles and commands", "Cmd+Return"},
};

Rgba8 hex(std::uint32_t rgb) {
  return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
          static_cast<std::uint8_t>(rgb), 255};
}

json::Value one_member(std::string key, json::Value value) {
  json::Object o;
  o.emplace(std::move(key), std::move(value));
  return o;
}

CommandError invalid(std::string_view id, std::string_view msg) {
  return CommandError::invalid_params(id, msg);
}

// The string argument `key`, or the invalid-parameters error naming it.
Result<std::string, CommandError> string_arg(std::string_view id, const json::Value& args,
                                             std::string_view key) {
  const json::Value* v = args.is_object() ? args.find(key) : nullptr;
  if (v == nullptr) return Err(invalid(id, "missing field `" + std::string(key) + "`"));
  if (!v->is_string()) return Err(invalid(id, "`" + std::string(key) + "` must be a string"));
  return v->as_string();
}

CommandResult action_workspace(UiApp& app, const json::Value& args) {
  std::string name = PM_TRY(string_arg("window.workspace", args, "name"));
  const auto& saved = app.state.customWorkspaces;
  bool known =
      is_builtin_workspace(name) ||
      std::any_of(saved.begin(), saved.end(), [&](const SavedWorkspace& w) { return w.name == name; });
  if (!known) return Err(CommandError::msg("unknown workspace `" + name + "`"));
  app.state.workspace = std::move(name);
  app.state.showFullMenus = false;
  return json::Value(json::Object{});
}

CommandResult action_reset_workspace(UiApp& app) {
  // The arrangement of bars and panels is the current workspace's again.
  app.state.showFullMenus = false;
  return json::Value(json::Object{});
}

CommandResult action_new_workspace(UiApp& app, const json::Value& args) {
  const json::Value* name = args.is_object() ? args.find("name") : nullptr;
  if (name == nullptr || (name->is_string() && name->as_string().empty())) {
    // The menu asks for the name first.
    app.open_dialog = OpenDialog{"newWorkspace", json::Object{}};
    return json::Value(json::Object{});
  }
  if (!name->is_string()) return Err(invalid("window.newWorkspace", "`name` must be a string"));
  auto& saved = app.state.customWorkspaces;
  if (std::none_of(saved.begin(), saved.end(),
                   [&](const SavedWorkspace& w) { return w.name == name->as_string(); }))
    saved.push_back(SavedWorkspace{name->as_string()});
  app.state.workspace = name->as_string();
  return json::Value(json::Object{});
}

CommandResult action_delete_workspace(UiApp& app, const json::Value& args) {
  std::string name = PM_TRY(string_arg("window.deleteWorkspace", args, "name"));
  auto& saved = app.state.customWorkspaces;
  auto gone =
      std::remove_if(saved.begin(), saved.end(), [&](const SavedWorkspace& w) { return w.name == name; });
  if (gone == saved.end()) return Err(CommandError::msg("unknown workspace `" + name + "`"));
  saved.erase(gone, saved.end());
  if (app.state.workspace == name && !is_builtin_workspace(name)) app.state.workspace = "Essentials";
  return json::Value(json::Object{});
}

CommandResult action_zoom(UiApp& app, const json::Value& args) {
  const json::Value* zoom = args.is_object() ? args.find("zoom") : nullptr;
  if (zoom == nullptr || !zoom->is_number()) return Err(invalid("view.zoom", "`zoom` must be a number"));
  double z = zoom->as_f64();
  if (!std::isfinite(z) || z <= 0) return Err(invalid("view.zoom", "`zoom` must be above 0"));
  CanvasViewRecord* view = active_canvas_view_or_new(app);
  if (view == nullptr) return Err(CommandError::no_active_document());
  view->zoom = z;
  return one_member("zoom", z);
}

CommandResult action_panel(UiApp& app, const json::Value& args) {
  std::string panel = PM_TRY(string_arg("window.panel", args, "panel"));
  if (std::find(std::begin(kPanels), std::end(kPanels), panel) == std::end(kPanels))
    return Err(invalid("window.panel", "unknown panel `" + panel + "`"));
  app.requested_panel = std::move(panel);
  return json::Value(json::Object{});
}

CommandResult action_language(UiApp& app, const json::Value& args) {
  const json::Value* lang = args.is_object() ? args.find("lang") : nullptr;
  std::string text = lang == nullptr     ? std::string()
                     : lang->is_string() ? lang->as_string()
                                         : json::to_compact(*lang);
  if (lang == nullptr || !lang->is_string() || (text != "fr" && !text.empty()))
    return Err(CommandError::msg("unknown language `" + text + "`"));
  app.state.language = std::move(text);
  sync_interface_language(app);
  return json::Value(json::Object{});
}

}  // namespace

std::span<const std::string_view> builtin_workspace_names() { return kBuiltinWorkspaces; }

bool is_builtin_workspace(std::string_view name) {
  return std::find(std::begin(kBuiltinWorkspaces), std::end(kBuiltinWorkspaces), name) !=
         std::end(kBuiltinWorkspaces);
}

UiPalette palette_for_theme(UiTheme theme) {
  UiPalette p;
  switch (theme) {
    case UiTheme::Dark: {
      static constexpr std::uint32_t kDark[kPaletteColorCount] = {
          0x0F1417,  // 0 window background
          0x171D21,  // 1 panel fill
          0x1D2428,  // 2 panel header
          0x0A0F11,  // 3 field fill
          0x2A3236,  // 4 swatch frame
          0x20272B,  // 5 button fill
          0xE9E7E0,  // 6 text
          0xFFFFFF,  // 7 strong text
          0x9AA3A5,  // 8 muted text
          0x5A6366,  // 9 disabled text
          0xD0D2CC,  // 10 icon
          0x252D31,  // 11 hover fill
          0x2E373C,  // 12 pressed fill
          0xFF00BA,  // 13 accent
          0xFF4FD0,  // 14 accent hover
          0x3A0A2C,  // 15 accent muted
          0xE5484D,  // 16 error
          0xF5A524,  // 17 warning
          0x30A46C,  // 18 success
          0x0091FF,  // 19 selection on the canvas
          0x1F2A30,  // 20 tab fill
          0x171D21,  // 21 active tab fill
          0x343E42,  // 22 border
          0x0A0F11,  // 23 selected fill
          0x2A3236,  // 24 selected border
          0x000000,  // 25 shadow
          0x12171A,  // 26 separator
          0x2B3338,  // 27 scrollbar
          0x3B454A,  // 28 scrollbar hover
          0x0D1214,  // 29 canvas pasteboard
          0x05080A,  // 30 tooltip fill
      };
      for (std::size_t i = 0; i < kPaletteColorCount; ++i) p.colors[i] = hex(kDark[i]);
      p.colors[25].a = 160;
      p.dark = true;
      break;
    }
  }
  p.corner_radius = 2;
  return p;
}

std::optional<std::size_t> active_document_index(const UiApp& app) {
  const auto& active = app.engine.active;
  if (active && *active < app.engine.docs.size()) return active;
  return std::nullopt;
}

CanvasViewRecord* active_canvas_view(UiApp& app) {
  auto index = active_document_index(app);
  if (!index) return nullptr;
  auto it = app.canvas_views.find(app.engine.docs[*index].uid);
  return it == app.canvas_views.end() ? nullptr : &it->second;
}

CanvasViewRecord* active_canvas_view_or_new(UiApp& app) {
  auto index = active_document_index(app);
  if (!index) return nullptr;
  return &app.canvas_views[app.engine.docs[*index].uid];
}

void set_status_message(UiApp& app, std::string text) { app.status_message = std::move(text); }

void sync_interface_language(UiApp& app) {
  app.french = !app.state.language.empty();
  set_french_interface(app.french);
}

std::span<const UiActionInfo> ui_action_table() { return kActions; }

const UiActionInfo* find_ui_action(std::string_view id) {
  for (const auto& a : kActions)
    if (a.id == id) return &a;
  return nullptr;
}

std::optional<CommandResult> run_ui_action(UiApp& app, std::string_view id, json::Value args) {
  if (id == "window.workspace") return action_workspace(app, args);
  if (id == "window.resetWorkspace") return action_reset_workspace(app);
  if (id == "window.newWorkspace") return action_new_workspace(app, args);
  if (id == "window.deleteWorkspace") return action_delete_workspace(app, args);
  if (id == "view.zoom") return action_zoom(app, args);
  if (id == "window.panel") return action_panel(app, args);
  if (id == "window.taskBar") {
    app.state.taskBar = !app.state.taskBar;
    return CommandResult(one_member("taskBar", app.state.taskBar));
  }
  if (id == "app.language") return action_language(app, args);
  if (id == "app.palette") {
    app.palette_query = std::string();
    return CommandResult(json::Value(json::Object{}));
  }
  return std::nullopt;
}

CommandResult run_ui_command(UiApp& app, std::string_view id, json::Value args) {
  std::optional<CommandResult> result = run_ui_action(app, id, args);
  if (!result) result = run_command(app.engine, id, std::move(args));
  if (!result->has_value()) set_status_message(app, fmt_command_error(result->error()));
  after_command(app);
  return std::move(*result);
}

void after_command(UiApp& app) {
  // Requests this layer cannot serve yet (file pickers) stay for the host.
  std::vector<InterfaceRequest> kept;
  std::vector<InterfaceRequest> requests = std::move(app.engine.requests);
  app.engine.requests.clear();
  for (auto& request : requests) {
    if (auto* dialog = std::get_if<DialogRequest>(&request)) {
      app.open_dialog = OpenDialog{std::move(dialog->dialog), std::move(dialog->values)};
    } else if (auto* view = std::get_if<ViewRequest>(&request)) {
      canvas_zoom_pan(app, view->value);
    } else {
      kept.push_back(std::move(request));
    }
  }
  for (auto& request : app.engine.requests) kept.push_back(std::move(request));
  app.engine.requests = std::move(kept);
}

namespace {

std::optional<std::pair<double, double>> number_pair(const json::Value* v) {
  if (v == nullptr || !v->is_array() || v->as_array().size() != 2) return std::nullopt;
  const auto& a = v->as_array();
  if (!a[0].is_number() || !a[1].is_number()) return std::nullopt;
  double x = a[0].as_f64(), y = a[1].as_f64();
  if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  return std::pair{x, y};
}

}  // namespace

void canvas_zoom_pan(UiApp& app, const json::Value& request) {
  if (!request.is_object()) return;
  CanvasViewRecord* view = active_canvas_view_or_new(app);
  if (view == nullptr) return;
  double zoom = std::max(view->zoom, 1e-9);
  if (auto pan = number_pair(request.find("pan"))) {
    view->x -= pan->first / zoom;
    view->y -= pan->second / zoom;
  }
  if (auto at = number_pair(request.find("zoomAt"))) {
    const json::Value* factor = request.find("factor");
    if (factor == nullptr || !factor->is_number()) return;
    double f = factor->as_f64();
    if (!std::isfinite(f) || f <= 0) return;
    double next = zoom * f;
    // The canvas point stays under the same screen spot.
    view->x = at->first - (at->first - view->x) * zoom / next;
    view->y = at->second - (at->second - view->y) * zoom / next;
    view->zoom = next;
  }
}

}  // namespace pm
