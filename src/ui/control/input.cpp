// The methods that operate the interface as a user would: keys, text and
// pointer events queued for the coming frames, and pointer events passed
// straight to the active canvas tool.

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "engine/engine.h"
#include "engine/tool_bridge.h"
#include "ui/app_state.h"
#include "ui/canvas/mods.h"
#include "ui/canvas/pointer/canvas_pointer.h"
#include "ui/control/control.h"

namespace pm::control {

namespace {

using json::Value;

constexpr std::pair<std::string_view, ui::Key> kAliases[] = {
    {"up", ui::Key::ArrowUp},       {"down", ui::Key::ArrowDown},      {"left", ui::Key::ArrowLeft},
    {"right", ui::Key::ArrowRight}, {"esc", ui::Key::Escape},          {"escape", ui::Key::Escape},
    {"tab", ui::Key::Tab},          {"backspace", ui::Key::Backspace}, {"enter", ui::Key::Return},
    {"return", ui::Key::Return},    {"space", ui::Key::Space},         {"delete", ui::Key::Delete},
};

const Value* member(const Value& params, std::string_view key) { return params.find(key); }

bool flag(const Value& params, std::string_view key) {
  const Value* v = member(params, key);
  return v && v->is_bool() && v->as_bool();
}

float coordinate(const Value& params, std::string_view key) {
  const Value* v = member(params, key);
  return v && v->is_number() ? static_cast<float>(v->as_f64()) : 0.0f;
}

std::optional<std::uint64_t> index_member(const Value& params, std::string_view key) {
  const Value* v = member(params, key);
  if (v && v->kind() == json::Kind::U64) return v->as_u64();
  return std::nullopt;
}

ui::KeyModifiers modifiers(const Value& params) {
  ui::KeyModifiers m;
  m.alt = flag(params, "alt");
  m.ctrl = flag(params, "ctrl");
  m.shift = flag(params, "shift");
  m.command = flag(params, "cmd");
  return m;
}

// 0 primary, 1 secondary, 2 middle.
int button(const Value& params) {
  const Value* v = member(params, "button");
  if (!v || !v->is_string()) return 0;
  const std::string& name = v->as_string();
  if (name == "right" || name == "secondary") return 1;
  if (name == "middle") return 2;
  return 0;
}

Value queued(ControlContext& ctx) {
  if (ctx.window) ctx.window->repaint();
  return reply_ok(Value());
}

Value ui_key(UiApp& app, ControlContext& ctx, const Value& params) {
  const Value* name = params.is_object() ? member(params, "key") : nullptr;
  if (!name || !name->is_string()) return reply_error("unknown or missing `key`");
  auto key = key_from_name_or_alias(name->as_string());
  if (!key) return reply_error("unknown or missing `key`");
  ui::KeyEvent press{*key, true, false, modifiers(params)};
  ui::KeyEvent release = press;
  release.pressed = false;
  app.held_input.push_back(press);
  app.held_input.push_back(release);
  if (const Value* text = member(params, "text"); text && text->is_string())
    app.held_input.push_back(ui::TextTyped{text->as_string()});
  return queued(ctx);
}

Value ui_click_or_drag(UiApp& app, ControlContext& ctx, const Value& params, bool drag) {
  const float x = coordinate(params, "x"), y = coordinate(params, "y");
  const float to_x = drag ? coordinate(params, "toX") : x, to_y = drag ? coordinate(params, "toY") : y;
  const int b = button(params);
  const ui::KeyModifiers mods = modifiers(params);
  auto& q = app.held_input;
  q.push_back(ui::PointerMoved{x, y});
  q.push_back(ui::PointerButton{x, y, b, true, mods});
  if (drag) {
    std::uint64_t steps = index_member(params, "steps").value_or(8);
    steps = std::clamp<std::uint64_t>(steps, 1, 10000);
    const auto n = static_cast<float>(steps);
    for (std::uint64_t j = 1; j <= steps; ++j) {
      const auto f = static_cast<float>(j);
      q.push_back(ui::PointerMoved{x + (to_x - x) * f / n, y + (to_y - y) * f / n});
    }
  }
  q.push_back(ui::PointerButton{to_x, to_y, b, false, mods});
  // Bounded like `steps`: each press and release takes a frame of its own.
  const std::uint64_t count = std::clamp<std::uint64_t>(index_member(params, "count").value_or(1), 1, 100);
  for (std::uint64_t i = 1; i < count; ++i) {
    q.push_back(ui::PointerButton{to_x, to_y, b, true, mods});
    q.push_back(ui::PointerButton{to_x, to_y, b, false, mods});
  }
  return queued(ctx);
}

// The modifier record: an object of flags (other members ignored) or an
// array of up to five flags in the order shift, alt, cmd, ctrl, space.
std::optional<Mods> read_mods(const Value* v) {
  if (!v) return std::nullopt;
  Result<Mods> m = canvas::mods_from_json(*v);
  if (!m) return std::nullopt;
  return *m;
}

// Undoes the view's quarter turns about the canvas's centre, then its
// scroll and zoom.
std::pair<double, double> screen_to_canvas(const CanvasViewRecord& view, const ScreenRect& rect, double x,
                                           double y) {
  const double mx = rect.x + rect.width / 2, my = rect.y + rect.height / 2;
  double dx = x - mx, dy = y - my;
  for (int i = 0; i < (4 - view.rotation % 4) % 4; ++i) {
    const double t = dx;
    dx = -dy;
    dy = t;
  }
  x = mx + dx;
  y = my + dy;
  const double zoom = view.zoom > 0 ? view.zoom : 1.0;
  return {view.x + (x - rect.x) / zoom, view.y + (y - rect.y) / zoom};
}

std::optional<PointerKind> pointer_kind(std::string_view kind) {
  if (kind == "down") return PointerKind::Press;
  if (kind == "drag") return PointerKind::Drag;
  if (kind == "up") return PointerKind::Release;
  if (kind == "move") return PointerKind::Hover;
  if (kind == "dblclick" || kind == "doubleclick") return PointerKind::DoubleClick;
  return std::nullopt;
}

Value ui_pointer(UiApp& app, ControlContext& ctx, const Value& params) {
  const Value* events = member(params, "events");
  if (!events || !events->is_array()) return reply_error("missing `events`");
  const Mods defaults = read_mods(member(params, "mods")).value_or(Mods{});
  // The settings the window's own pointer gives the tools: the view's zoom
  // and the interface's snapping switches, so that a scripted drag lands
  // where the same drag by hand would.
  ViewSettings view = canvas::tool_view_settings(app);
  const CanvasViewRecord* canvas_view = active_canvas_view(app);
  if (canvas_view) view.zoom = canvas_view->zoom;
  for (const Value& e : events->as_array()) {
    const Value* kind = e.is_object() ? e.find("kind") : nullptr;
    std::string name = kind && kind->is_string() ? kind->as_string() : std::string();
    auto k = pointer_kind(name);
    if (!k) return reply_error("unknown pointer kind `" + name + "`");
    const Value* space = e.find("space");
    PointerEvent event;
    const Value* x = e.find("x");
    const Value* y = e.find("y");
    event.x = x && x->is_number() ? x->as_f64() : 0.0;
    event.y = y && y->is_number() ? y->as_f64() : 0.0;
    if (space && space->is_string() && space->as_string() == "screen") {
      // Window positions need the canvas's rectangle of the last frame.
      if (!app.canvas_rect || !canvas_view) return reply_error("no canvas yet");
      auto [cx, cy] = screen_to_canvas(*canvas_view, *app.canvas_rect, event.x, event.y);
      event.x = cx;
      event.y = cy;
    }
    event.kind = *k;
    event.mods = read_mods(e.find("mods")).value_or(defaults);
    auto result = tool_pointer_event(app.engine, event, view);
    if (!result) return reply_error(fmt_command_error(result.error()));
    after_command(app);
  }
  if (ctx.window) ctx.window->repaint();
  auto inspected = run_ui_command(app, "document.inspect", json::Object{});
  if (!inspected) return reply_error(fmt_command_error(inspected.error()));
  json::Object o;
  const Value* selection = inspected->find("selection");
  o.emplace("selection", selection ? *selection : Value());
  o.emplace("tool", Value(std::string(current_tool(app.engine).id())));
  return reply_ok(std::move(o));
}

}  // namespace

std::optional<ui::Key> key_from_name_or_alias(std::string_view name) {
  if (auto k = ui::key_from_name(name)) return k;
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& [alias, key] : kAliases)
    if (alias == lower) return key;
  return std::nullopt;
}

std::vector<ui::InputEvent> take_injected_batch(std::vector<ui::InputEvent>& queue) {
  std::vector<ui::InputEvent> batch;
  if (queue.empty()) return batch;
  std::size_t taken = 0;
  if (std::holds_alternative<ui::PointerMoved>(queue.front())) {
    batch.push_back(queue.front());  // a move is its own move first
    taken = 1;
  } else if (const auto* b = std::get_if<ui::PointerButton>(&queue.front())) {
    batch.push_back(ui::PointerMoved{b->x, b->y});
    batch.push_back(*b);
    taken = 1;
  } else {
    while (taken < queue.size()) {
      const auto* key = std::get_if<ui::KeyEvent>(&queue[taken]);
      batch.push_back(queue[taken++]);
      if (key && !key->pressed) break;
    }
  }
  queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(taken));
  return batch;
}

std::optional<json::Value> execute_input_method(UiApp& app, ControlContext& ctx, const std::string& method,
                                                const json::Value& params) {
  if (method == "ui.key") return ui_key(app, ctx, params);
  if (method == "ui.text") {
    const Value* text = member(params, "text");
    app.held_input.push_back(ui::TextTyped{text && text->is_string() ? text->as_string() : std::string()});
    return queued(ctx);
  }
  if (method == "ui.move") {
    app.held_input.push_back(ui::PointerMoved{coordinate(params, "x"), coordinate(params, "y")});
    return queued(ctx);
  }
  if (method == "ui.click") return ui_click_or_drag(app, ctx, params, false);
  if (method == "ui.drag") return ui_click_or_drag(app, ctx, params, true);
  if (method == "ui.pointer") return ui_pointer(app, ctx, params);
  return std::nullopt;
}

}  // namespace pm::control
