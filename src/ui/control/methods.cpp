#include <algorithm>
#include <chrono>
#include <cmath>
#include <string_view>
#include <utility>

#include "base/json/mapping.h"
#include "engine/args.h"
#include "engine/command.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/tool_bridge.h"
#include "render/page_renderer.h"
#include "ui/app_state.h"
#include "ui/control/control.h"
#include "ui/control/render_state.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/records/ui_records.h"
#include "ui/shared/menu_tables.h"
#include "ui/shared/panel_pieces.h"
#include "ui/state/action_table.h"

namespace pm::control {

namespace {

using json::Value;

const Value* member(const Value& params, std::string_view key) { return params.find(key); }

std::optional<std::string> string_member(const Value& params, std::string_view key) {
  const Value* v = member(params, key);
  if (v && v->is_string()) return v->as_string();
  return std::nullopt;
}

std::optional<bool> bool_member(const Value& params, std::string_view key) {
  const Value* v = member(params, key);
  if (v && v->is_bool()) return v->as_bool();
  return std::nullopt;
}

std::optional<double> number_member(const Value& params, std::string_view key) {
  const Value* v = member(params, key);
  if (v && v->is_number()) return v->as_f64();
  return std::nullopt;
}

// A number written without fraction or exponent, not below 0.
std::optional<std::uint64_t> index_member(const Value& params, std::string_view key) {
  const Value* v = member(params, key);
  if (v && v->kind() == json::Kind::U64) return v->as_u64();
  return std::nullopt;
}

// Numbers that are not finite have no JSON form.
Value finite(double d) { return std::isfinite(d) ? Value(d) : Value(); }

Value command_reply(CommandResult result) {
  if (result.has_value()) return reply_ok(std::move(*result));
  return reply_error(fmt_command_error(result.error()));
}

Value run_command_method(UiApp& app, const Value& params) {
  if (!params.is_object()) return reply_error("missing `command`");
  auto id = string_member(params, "command");
  if (!id) id = string_member(params, "id");
  if (!id) return reply_error("missing `command`");
  const Value* args = member(params, "params");
  Value arguments = args && !args->is_null() ? *args : Value(json::Object{});
  return command_reply(run_ui_command(app, *id, std::move(arguments)));
}

Value dialog_json(const OpenDialog& dialog) {
  json::Object o;
  o.emplace("fields", dialog.values);
  o.emplace("id", Value(dialog.dialog));
  return o;
}

Value menu_invoke(UiApp& app, const Value& params) {
  const Value* args = member(params, "params");
  if (args && !args->is_null()) return run_command_method(app, params);
  auto id = string_member(params, "command");
  if (!id) id = string_member(params, "id");
  if (!id) return reply_error("missing `command`");
  // As a click: an entry with a dialog leaves it open instead of running.
  activate_menu_entry(app, *id, Value());
  json::Object o;
  o.emplace("dialog", app.open_dialog ? Value(app.open_dialog->dialog) : Value());
  return reply_ok(std::move(o));
}

Value ui_inspect(UiApp& app, ControlContext& ctx) {
  json::Object o;
  auto active = active_document_index(app);
  o.emplace("activeDocument", active ? Value(*active) : Value());
  if (const auto& r = app.canvas_rect)
    o.emplace("canvasRect",
              Value(json::Array{finite(r->x), finite(r->y), finite(r->width), finite(r->height)}));
  else
    o.emplace("canvasRect", Value());
  auto page = page_at_view_centre(app);
  o.emplace("currentPage", page ? Value(*page) : Value());
  o.emplace("dialog", app.open_dialog ? dialog_json(*app.open_dialog) : Value());
  json::Array docs;
  for (const DocSlot& slot : app.engine.docs) {
    json::Object d;
    d.emplace("dirty", Value(slot.unsaved()));
    d.emplace("title", Value(document_name(slot)));
    docs.push_back(std::move(d));
  }
  o.emplace("documents", std::move(docs));
  json::Object perf;
  perf.emplace("fps", finite(ctx.frame_rate));
  perf.emplace("frameMs", finite(app.last_frame_ms));
  perf.emplace("patches", Value(0));
  perf.emplace("renderMs", finite(ctx.render ? ctx.render->last_render_ms : 0.0));
  o.emplace("perf", std::move(perf));
  o.emplace("tool", Value(std::string(current_tool(app.engine).id())));
  o.emplace("ui", json::to_value(app.state));
  Value view;
  if (const CanvasViewRecord* v = active_canvas_view(app)) {
    json::Object vo;
    vo.emplace("fitted", Value(v->fitted));
    vo.emplace("origin", Value(json::Array{finite(v->x), finite(v->y)}));
    vo.emplace("rotation", Value(v->rotation));
    vo.emplace("zoom", finite(v->zoom));
    view = std::move(vo);
  }
  o.emplace("view", std::move(view));
  auto [w, h] = ctx.window ? ctx.window->inner_size() : std::pair<float, float>{0.f, 0.f};
  o.emplace("window", Value(json::Array{finite(w), finite(h)}));
  return reply_ok(std::move(o));
}

// Sets one stored interface-state value by its key; a key the state does not
// have, or a value of the wrong kind, changes nothing.
void set_state_value(UiApp& app, std::string_view key, Value value) {
  Value state = json::to_value(app.state);
  if (!state.is_object() || !state.find(key)) return;
  state[key] = std::move(value);
  if (auto read = json::read<UiState>(std::move(state))) app.state = std::move(*read);
}

Value ui_set(UiApp& app, const Value& params) {
  CommandResult last = Value();
  auto run = [&](std::string_view id, Value args) { last = run_ui_command(app, id, std::move(args)); };
  auto with = [](std::string_view key, Value v) {
    json::Object o;
    o.emplace(std::string(key), std::move(v));
    return Value(std::move(o));
  };
  if (auto v = string_member(params, "brightness")) run("window.brightness", with("brightness", *v));
  if (auto v = string_member(params, "panel")) run("window.panel", with("panel", *v));
  if (auto v = string_member(params, "status")) set_status_message(app, *v);
  static constexpr std::pair<std::string_view, std::string_view> kToggles[] = {
      {"rulers", "view.rulers"},
      {"frameEdges", "view.frameEdges"},
      {"guides", "view.guides"},
      {"baselineGrid", "view.baselineGrid"},
      {"textThreads", "view.textThreads"}};
  for (const auto& [key, action] : kToggles) {
    auto want = bool_member(params, key);
    if (!want) continue;
    Value state = json::to_value(app.state);
    const Value* now = state.find(key);
    if (now && now->is_bool() && now->as_bool() == *want) continue;
    run(action, Value(json::Object{}));
  }
  if (auto v = string_member(params, "screenMode")) run("view.screenMode", with("mode", *v));
  if (auto v = number_member(params, "zoom")) run("view.zoom", with("zoom", *v));
  if (auto page = index_member(params, "page"))
    go_to_page(app, *page == 0 ? 0 : static_cast<std::size_t>(*page - 1));
  if (auto v = string_member(params, "fit"))
    run(*v == "page" ? "view.fitPage" : "view.fitSpread", json::Object{});
  if (auto v = bool_member(params, "controlBar")) set_state_value(app, "controlBar", *v);
  if (member(params, "closePanel")) set_state_value(app, "openPanel", Value());
  if (auto v = bool_member(params, "dockExpanded")) set_state_value(app, "dockExpanded", *v);
  return command_reply(std::move(last));
}

Value tool_list() { return reply_ok(tool_list_json()); }

Value dialog_open(UiApp& app, const Value& params) {
  auto id = string_member(params, "id");
  if (!id) return reply_error("missing `id`");
  const Value* fields = member(params, "fields");
  open_ui_dialog(app, *id, fields ? *fields : Value());
  if (!app.open_dialog) return reply_ok(Value());
  return reply_ok(dialog_json(*app.open_dialog));
}

Value dialog_set(UiApp& app, const Value& params) {
  if (!app.open_dialog) return reply_error("no dialog open");
  auto field = string_member(params, "field");
  if (!field) return reply_error("missing `field`");
  const Value* value = member(params, "value");
  if (!app.open_dialog->values.is_object()) app.open_dialog->values = json::Object{};
  app.open_dialog->values[*field] = value ? *value : Value();
  return reply_ok(dialog_json(*app.open_dialog));
}

// Confirms the open dialog as its OK button does.
Value dialog_confirm(UiApp& app) { return command_reply(apply_dialog(app)); }

Value path_command(UiApp& app, std::string_view id, const Value& params) {
  auto path = string_member(params, "path");
  json::Object args;
  args.emplace("path", path ? Value(*path) : Value());
  return command_reply(run_ui_command(app, id, std::move(args)));
}

Value app_export(UiApp& app, const Value& params) {
  json::Object args;
  auto copy = [&](std::string_view key) {
    const Value* v = member(params, key);
    return v ? *v : Value();
  };
  args.emplace("page", copy("page"));
  auto path = string_member(params, "path");
  args.emplace("path", path ? Value(*path) : Value());
  args.emplace("scale", copy("scale"));
  return command_reply(run_ui_command(app, "app.exportPng", std::move(args)));
}

Value ui_render(UiApp& app, ControlContext& ctx, const Value& params) {
  const DocSlot* slot = app.engine.active_slot();
  if (!slot || !ctx.render) return reply_error("no document");
  std::uint64_t page = index_member(params, "page").value_or(page_at_view_centre(app).value_or(0));
  double scale = number_member(params, "scale").value_or(1.0);
  bool bleed = bool_member(params, "bleed").value_or(false);
  RenderOptions options;
  options.displayQuality = 2;
  std::optional<Pixmap> image;
  auto started = std::chrono::steady_clock::now();
  if (std::isfinite(scale) && scale > 0)
    image = render_page_pixmap(ctx.render->renderer, *slot->document, *app.engine.cache, page, scale, bleed,
                               options);
  ctx.render->last_render_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  if (!image) return reply_error("no such page");
  std::vector<std::uint8_t> png = encode_png(*image);
  std::string bytes(png.begin(), png.end());
  json::Object o;
  o.emplace("height", Value(image->height));
  if (auto path = string_member(params, "path")) {
    if (!app.services.write_file_bytes) return reply_error("no writer");
    if (auto failed = app.services.write_file_bytes(*path, bytes)) return reply_error(*failed);
    o.emplace("path", Value(*path));
  } else {
    o.emplace("pngBase64", Value(base64_encode(bytes)));
  }
  o.emplace("width", Value(image->width));
  return reply_ok(std::move(o));
}

}  // namespace

std::optional<json::Value> send_control_reply(const ReplyChannel& reply, json::Value value) {
  if (!reply || reply->closed()) return value;
  if (!reply->send(value)) return value;
  return std::nullopt;
}

json::Value reply_ok(json::Value result) {
  json::Object o;
  o.emplace("ok", Value(true));
  o.emplace("result", std::move(result));
  return o;
}

json::Value reply_error(std::string message) {
  json::Object o;
  o.emplace("error", Value(std::move(message)));
  o.emplace("ok", Value(false));
  return o;
}

json::Value list_engine_commands(UiApp& app) {
  const auto& engine = app.engine;
  std::vector<CommandCatalogEntry> entries;
  for (const CommandSpec& spec : command_registry()) entries.push_back(command_catalog_entry(spec, engine));
  json::Value catalogue = catalogue_entries_to_json(std::move(entries));
  json::Array list = std::move(catalogue.as_array());
  // The automation channel names no refusal as null rather than leaving it out.
  for (json::Value& o : list)
    if (o.is_object() && !o.find("disabled_reason")) o.as_object().emplace("disabled_reason", Value());
  for (const UiActionInfo& action : ui_action_table()) {
    json::Object o;
    bool enabled = true;
    if (const CommandSpec* twin = find_command(action.id); twin && twin->available)
      enabled = twin->available(engine).has_value();
    o.emplace("enabled", Value(enabled));
    o.emplace("id", Value(action.id));
    o.emplace("label", Value(action.title));
    o.emplace("params", Value(action.help));
    o.emplace("shortcut", action.shortcut ? Value(*action.shortcut) : Value());
    o.emplace("ui", Value(true));
    list.push_back(std::move(o));
  }
  return list;
}

json::Value image_export_reply(UiApp& app, const Image& image, const std::optional<std::string>& path) {
  json::Object o;
  o.emplace("height", Value(image.height));
  if (path) {
    if (!app.services.write_file_bytes) return reply_error("no writer configured");
    Pixmap pixmap;
    pixmap.width = image.width;
    pixmap.height = image.height;
    // A window picture is opaque, so its bytes are already premultiplied.
    pixmap.pixels = PixelBytes(image.rgba);
    std::vector<std::uint8_t> png = encode_png(pixmap);
    if (auto failed = app.services.write_file_bytes(*path, std::string(png.begin(), png.end())))
      return reply_error(*failed);
    o.emplace("path", Value(*path));
  }
  o.emplace("width", Value(image.width));
  return reply_ok(std::move(o));
}

ControlOutcome execute_control_request(UiApp& app, ControlContext& ctx, const ControlRequest& request) {
  const std::string& m = request.method;
  const Value& p = request.params;
  if (m == "command" || m == "engine.execute") return run_command_method(app, p);
  if (m == "ui.menu.invoke") return menu_invoke(app, p);
  if (m == "engine.commands") return reply_ok(list_engine_commands(app));
  if (m == "document.inspect") return command_reply(run_ui_command(app, "document.inspect", json::Object{}));
  if (m == "ui.inspect") return ui_inspect(app, ctx);
  if (m == "ui.set") return ui_set(app, p);
  if (m == "ui.tool.list") return tool_list();
  if (m == "ui.tool.select") {
    json::Object args;
    args.emplace("tool", Value(string_member(p, "tool").value_or("")));
    return command_reply(run_ui_command(app, "tool.select", std::move(args)));
  }
  if (m == "ui.menu.list") {
    json::Array menus;
    for (const MenuTable& table : menu_tables()) {
      json::Array entries;
      for (const std::string& e : table.entries) entries.push_back(Value(e));
      menus.push_back(Value(json::Array{Value(table.title), Value(std::move(entries))}));
    }
    return reply_ok(std::move(menus));
  }
  if (m == "ui.dialog.open") return dialog_open(app, p);
  if (m == "ui.dialog.set") return dialog_set(app, p);
  if (m == "ui.dialog.cancel") {
    app.open_dialog.reset();
    return reply_ok(Value());
  }
  if (m == "ui.dialog.confirm") return dialog_confirm(app);
  if (m == "app.open") return path_command(app, "file.open", p);
  if (m == "app.save") return path_command(app, "file.save", p);
  if (m == "app.export") return app_export(app, p);
  if (m == "app.quit" || m == "ui.focus" || m == "ui.resize") {
    if (ctx.window) {
      if (m == "app.quit") ctx.window->close();
      if (m == "ui.focus") ctx.window->focus();
      if (m == "ui.resize") {
        // Within what a screen holds: a huge size asks the window system
        // and the toolkit for buffers they cannot have.
        auto side = [&p](std::string_view key, double otherwise) {
          const double v = number_member(p, key).value_or(otherwise);
          return static_cast<float>(std::isfinite(v) ? std::clamp(v, 64.0, 4096.0) : otherwise);
        };
        ctx.window->set_inner_size(side("width", 1440.0), side("height", 900.0));
      }
    }
    return reply_ok(Value());
  }
  if (m == "ui.render") return ui_render(app, ctx, p);
  if (m == "ui.screenshot") {
    if (ctx.window) {
      if (bool_member(p, "focus") != std::optional<bool>(false)) ctx.window->focus();
      ctx.window->repaint();
    }
    return PendingScreenshot{string_member(p, "path")};
  }
  if (auto reply = execute_input_method(app, ctx, m, p)) return std::move(*reply);
  return reply_error("unknown method `" + m + "`");
}

}  // namespace pm::control
