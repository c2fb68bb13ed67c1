#include "ui/canvas/pointer/canvas_pointer.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/json/value.h"
#include "doc/edit/doc_items.h"
#include "engine/engine.h"
#include "ui/canvas/canvas_view.h"
#include "ui/canvas/caret_view.h"
#include "ui/canvas/pointer/keyboard_home.h"
#include "ui/canvas/pointer/pointer_memory.h"
#include "ui/canvas/pointer/tool_feedback.h"
#include "ui/lib/key_events.h"
#include "ui/lib/toolkit.h"

namespace pm::canvas {

namespace {

constexpr double kWheelZoomPerPoint = 0.003;
constexpr double kDoubleClickSeconds = 0.3;
constexpr float kClickDistance = 6;
constexpr double kHoldSeconds = 0.5;
constexpr float kHoldSlack = 3;
constexpr float kGuideReach = 3;
// One wheel notch in screen points.
constexpr float kWheelNotch = 40;

struct LastClick {
  double time = 0;
  ImVec2 position{0, 0};
};
struct PressRecord {
  ImVec2 position{0, 0};
  bool was_double = false;
};
struct HoldState {
  double start = 0;
  bool fired = false;
};

float distance(ImVec2 a, ImVec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool inside(const ScreenRect& r, ImVec2 p) {
  return p.x >= r.x && p.y >= r.y && p.x <= r.x + r.width && p.y <= r.y + r.height;
}

json::Value finite_or_null(double v) { return std::isfinite(v) ? json::Value(v) : json::Value(); }

const std::vector<Shared<Spread>>& spread_list_of(const Document& doc, SpreadList kind) {
  return kind == SpreadList::Parent ? doc.parents : doc.spreads;
}

std::optional<ToolKey> tool_key_of(ui::Key key) {
  switch (key) {
    case ui::Key::Return:
      return ToolKey::Enter;
    case ui::Key::Escape:
      return ToolKey::Escape;
    case ui::Key::Backspace:
      return ToolKey::Backspace;
    case ui::Key::Delete:
      return ToolKey::Delete;
    case ui::Key::ArrowUp:
      return ToolKey::Up;
    case ui::Key::ArrowDown:
      return ToolKey::Down;
    case ui::Key::ArrowLeft:
      return ToolKey::Left;
    case ui::Key::ArrowRight:
      return ToolKey::Right;
    case ui::Key::Home:
      return ToolKey::Home;
    case ui::Key::End:
      return ToolKey::End;
    case ui::Key::Tab:
      return ToolKey::Tab;
    default:
      return std::nullopt;
  }
}

void pan_by(UiApp& app, const ViewTransform& t, ImVec2 d) {
  CanvasViewRecord* view = canvas::canvas_view_mut(app);
  if (view == nullptr || !(view->zoom > 0)) return;
  const ImVec2 l = view_vector_to_layout(t, d.x, d.y);
  (void)store_view(*view, view->x - l.x / view->zoom, view->y - l.y / view->zoom, view->zoom);
}

std::optional<CaretMark> caret_mark_of(const UiApp& app) {
  const DocSlot* slot = app.engine.active_slot();
  if (slot == nullptr || !slot->selection.text) return std::nullopt;
  const TextSelection& text = *slot->selection.text;
  return CaretMark{slot->uid, slot->revision, text.ref.story, text.focus};
}

std::string utf8_of(const ImVector<ImWchar>& chars) {
  std::string out;
  for (ImWchar w : chars) {
    const unsigned c = w;
    if (c < 0x20 || c == 0x7f) continue;
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Ends a ruler-guide drag at `c`: at most one guide command.
void commit_guide(UiApp& app, const CanvasFrame& frame, const GuideDrag& drag, ImVec2 c) {
  const DocSlot* slot = app.engine.active_slot();
  if (slot == nullptr) return;
  const std::shared_ptr<const CanvasLayout> layout_held = canvas::shared_canvas_layout(app);
  const CanvasLayout& layout = *layout_held;
  const Point l = view_to_layout(frame.transform, c.x, c.y);
  const std::optional<SpreadPoint> s = point_to_spread(layout.placements, l.x, l.y);
  std::optional<std::size_t> page;
  if (s) {
    const auto& list = spread_list_of(*slot->document, s->spread.kind);
    if (s->spread.index < list.size() && list[s->spread.index]) {
      const Spread& spread = *list[s->spread.index];
      for (std::size_t i = 0; i < spread.pages.size(); ++i) {
        const Page& p = spread.pages[i];
        if (p.x <= s->point.x && s->point.x < p.x + p.width && 0 <= s->point.y && s->point.y < p.height) {
          page = i;
          break;
        }
      }
    }
  }
  const ScreenRect& r = frame.canvas_rect;
  const bool outside = c.x < r.x || c.x > r.x + r.width || c.y < r.y || c.y > r.y + r.height;
  if (drag.target == 2) {
    if (!s || outside) return;
    json::Object args;
    args.insert_or_assign("at", finite_or_null(s->point.x));
    args.insert_or_assign("orientation", json::Value(drag.vertical ? "vertical" : "horizontal"));
    if (page) args.insert_or_assign("page", json::Value(std::uint64_t(*page)));
    args.insert_or_assign("position", finite_or_null(drag.vertical ? s->point.x : s->point.y));
    args.insert_or_assign("spread", spread_ref_to_json(s->spread));
    args.insert_or_assign("spreadGuide", json::Value(!page.has_value()));
    (void)run_ui_command(app, "guide.add", json::Value(std::move(args)));
    return;
  }
  const SpreadRef own{drag.target == 1 ? SpreadList::Parent : SpreadList::Doc,
                      static_cast<std::size_t>(drag.spread_index)};
  json::Object args;
  args.insert_or_assign("index", json::Value(drag.index));
  args.insert_or_assign("page", json::Value(drag.page));
  args.insert_or_assign("spread", spread_ref_to_json(own));
  if (outside) {
    (void)run_ui_command(app, "guide.delete", json::Value(std::move(args)));
    return;
  }
  if (!s || !(s->spread == own)) return;
  args.insert_or_assign("position", finite_or_null(drag.vertical ? s->point.x : s->point.y));
  (void)run_ui_command(app, "guide.move", json::Value(std::move(args)));
}

// Step 4: answers whether a guide drag took this frame's input.
bool route_guides(UiApp& app, const CanvasFrame& frame, const PointerFrameInput& in, const Tool& tool,
                  bool space_pan, const CanvasViewRecord& view) {
  if (space_pan || view.rotation % 4 != 0) return false;
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  const ImGuiID id = guide_drag_state_id();
  const ImGuiID line_id = ui::global_id(kGuideDragKey);
  std::optional<GuideDrag> drag = ui::memory_get_temp<GuideDrag>(ctx, id);
  const ScreenRect& r = frame.canvas_rect;
  if (!drag && in.primary_pressed && in.press_origin && in.hovered && app.state.guides &&
      !app.state.guidesLocked) {
    const ImVec2 p = *in.press_origin;
    const ScreenRect& a = frame.canvas_area;
    if (inside(a, p) && !inside(r, p)) {
      if (p.y < r.y && p.x >= r.x)
        drag = GuideDrag{2, 0, 0, 0, p, false};
      else if (p.x < r.x && p.y >= r.y)
        drag = GuideDrag{2, 0, 0, 0, p, true};
    } else if (inside(r, p) && (tool.id() == "selection" || tool.id() == "directSelection")) {
      const DocSlot* slot = app.engine.active_slot();
      if (const std::optional<GuideHit> hit = guide_hit_test(app, frame.transform, p);
          hit && slot && !item_under_screen_point(frame.transform, *slot->document, false, p.x, p.y))
        drag = GuideDrag{hit->spread.kind == SpreadList::Parent ? 1u : 0u,
                         hit->spread.index,
                         hit->page,
                         hit->index,
                         p,
                         hit->vertical};
    }
  }
  if (!drag) return false;
  const std::optional<ImVec2> c = in.latest ? in.latest : drag->pointer;
  if (in.primary_released) {
    ui::memory_remove_temp(ctx, id);
    ui::memory_remove_temp(ctx, line_id);
    if (c) commit_guide(app, frame, *drag, *c);
    return true;
  }
  drag->pointer = c;
  ImGui::SetMouseCursor(drag->vertical ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS);
  ui::memory_insert_temp(ctx, id, *drag);
  if (c)
    ui::memory_insert_temp(ctx, line_id, overlay::GuideDragLine{*c, drag->vertical});
  else
    ui::memory_remove_temp(ctx, line_id);
  return true;
}

}  // namespace

ViewSettings tool_view_settings(const UiApp& app) {
  ViewSettings v;
  const auto key = active_view_key(app);
  if (key) {
    if (auto it = app.canvas_views.find(*key); it != app.canvas_views.end()) v.zoom = it->second.zoom;
  }
  const UiState& s = app.state;
  v.snap.snap_zone = s.snapZone;
  v.snap.snap_to_guides = s.snapToGuides;
  v.snap.snap_to_document_grid = s.snapToDocumentGrid;
  v.snap.show_guides = s.guides;
  v.snap.smart_guides = s.smartGuides;
  v.snap.align_edges = s.alignEdges;
  v.snap.align_centers = s.alignCenters;
  v.snap.smart_dimensions = s.smartDimensions;
  v.snap.smart_spacing = s.smartSpacing;
  v.snap.units = static_cast<std::uint8_t>(s.units);
  return v;
}

PointerFrameInput read_pointer_input(const CanvasPointerInput& in, const CanvasFrame& frame) {
  const ImGuiIO& io = ImGui::GetIO();
  PointerFrameInput p;
  p.hovered = in.hovered;
  const bool held = io.MouseDown[ImGuiMouseButton_Left] || io.MouseDown[ImGuiMouseButton_Middle];
  p.dragged = in.active && held &&
              (io.MouseDelta.x != 0 || io.MouseDelta.y != 0 ||
               io.MouseDragMaxDistanceSqr[ImGuiMouseButton_Left] >= 1 ||
               io.MouseDragMaxDistanceSqr[ImGuiMouseButton_Middle] >= 1);
  p.drag_started = in.active && io.MouseDownDuration[ImGuiMouseButton_Left] == 0.0f;
  p.primary_pressed = io.MouseClicked[ImGuiMouseButton_Left];
  p.primary_released = io.MouseReleased[ImGuiMouseButton_Left];
  p.clicked = p.primary_released && in.hovered &&
              io.MouseDragMaxDistanceSqr[ImGuiMouseButton_Left] <= kClickDistance * kClickDistance;
  p.toolkit_double_click = io.MouseDoubleClicked[ImGuiMouseButton_Left];
  p.middle_down = io.MouseDown[ImGuiMouseButton_Middle];
  if (io.MouseDown[ImGuiMouseButton_Left] || p.primary_released)
    p.press_origin = io.MouseClickedPos[ImGuiMouseButton_Left];
  if (ImGui::IsMousePosValid(&io.MousePos)) p.latest = io.MousePos;
  p.movement = io.MouseDelta;
  if (!ImGui::IsMousePosValid(&io.MousePos)) p.movement = ImVec2(0, 0);
  p.scroll = ImVec2(io.MouseWheelH * kWheelNotch, io.MouseWheel * kWheelNotch);
  p.mods.shift = io.KeyShift;
  p.mods.alt = io.KeyAlt;
  p.mods.cmd = io.KeyCtrl;
  p.mods.ctrl = io.KeyCtrl;
  p.space_held = ImGui::IsKeyDown(ImGui::GetKeyIndex(ImGuiKey_Space));
  p.text_field_focused = io.WantTextInput;
  p.canvas_has_keys = !io.WantTextInput;
  p.time = ImGui::GetTime();
  p.region_min = ImVec2(float(frame.canvas_area.x), float(frame.canvas_area.y));
  p.region_max = ImVec2(float(frame.canvas_area.x + frame.canvas_area.width),
                        float(frame.canvas_area.y + frame.canvas_area.height));
  return p;
}

std::optional<GuideHit> guide_hit_test(const UiApp& app, const ViewTransform& t, ImVec2 s) {
  const DocSlot* slot = app.engine.active_slot();
  if (slot == nullptr || !(t.zoom > 0)) return std::nullopt;
  const Document& doc = *slot->document;
  const std::shared_ptr<const CanvasLayout> layout_held = canvas::shared_canvas_layout(app);
  const CanvasLayout& layout = *layout_held;
  const double tol = kGuideReach / t.zoom;
  const Point m = view_to_layout(t, s.x, s.y);
  for (const SpreadPlacement& placement : layout.placements) {
    const auto& list = spread_list_of(doc, placement.spread.kind);
    if (placement.spread.index >= list.size() || !list[placement.spread.index]) continue;
    const Spread& spread = *list[placement.spread.index];
    const Point q = canvas_to_spread_point(placement, m.x, m.y);
    // The placement's extent in the spread's own coordinates.
    double ex0 = INFINITY, ey0 = INFINITY, ex1 = -INFINITY, ey1 = -INFINITY;
    const Rect& b = placement.bounds;
    for (Point corner : {Point{b.x0, b.y0}, Point{b.x1, b.y0}, Point{b.x0, b.y1}, Point{b.x1, b.y1}}) {
      const Point c = canvas_to_spread_point(placement, corner.x, corner.y);
      ex0 = std::min(ex0, c.x), ey0 = std::min(ey0, c.y), ex1 = std::max(ex1, c.x), ey1 = std::max(ey1, c.y);
    }
    for (std::size_t pi = 0; pi < spread.pages.size(); ++pi) {
      const Page& page = spread.pages[pi];
      for (std::size_t gi = 0; gi < page.guides.size(); ++gi) {
        const Guide& g = page.guides[gi];
        if (g.locked) continue;
        if (g.layer) {
          const auto layer = std::find_if(doc.layers.begin(), doc.layers.end(),
                                          [&](const Layer& l) { return l.id == *g.layer; });
          if (layer != doc.layers.end() && (!layer->visible || layer->locked || !layer->showGuides)) continue;
        }
        const double left = g.spread ? ex0 : page.x, right = g.spread ? ex1 : page.x + page.width;
        const double top = g.spread ? ey0 : 0, bottom = g.spread ? ey1 : page.height;
        const bool vertical = g.orientation == Orientation::Vertical;
        const bool hit = vertical
                             ? std::abs(q.x - g.position) <= tol && top - tol <= q.y && q.y <= bottom + tol
                             : std::abs(q.y - g.position) <= tol && left <= q.x && q.x <= right;
        if (hit) return GuideHit{placement.spread, pi, gi, vertical};
      }
    }
  }
  return std::nullopt;
}

std::optional<GuideDrag> current_guide_drag(ImGuiContext& ctx) {
  return ui::memory_get_temp<GuideDrag>(ctx, guide_drag_state_id());
}

std::optional<overlay::GuideDragLine> guide_drag_line(ImGuiContext& ctx) {
  return ui::memory_get_temp<overlay::GuideDragLine>(ctx, ui::global_id(kGuideDragKey));
}

std::vector<PointerEvent> route_pointer(UiApp& app, CanvasHost& host, const CanvasFrame& frame,
                                        const PointerFrameInput& in) {
  std::vector<PointerEvent> events;
  // 1. The active document and its view.
  if (app.engine.active_slot() == nullptr) return events;
  CanvasViewRecord* view = canvas::active_canvas_view(app);
  if (view == nullptr) return events;
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  const std::uint8_t pane = frame.pane;
  ViewTransform t = view_transform_for(*view, frame.canvas_rect);
  Tool& tool = current_tool(app.engine);
  const bool edits_text = tool_edits_text(app.engine);
  const bool space_pan = in.space_held && !edits_text && !in.text_field_focused;
  ui::memory_insert_temp(ctx, pane_memory_id(kHoveredKey, pane), in.hovered);
  // 2. Wheel and pinch.
  if (in.hovered && in.latest) {
    if (in.zoom_factor != 1 && std::isfinite(in.zoom_factor)) {
      canvas::zoom_at(app, in.latest->x, in.latest->y, in.zoom_factor);
    } else if (in.scroll.y != 0 && in.mods.cmd) {
      canvas::zoom_at(app, in.latest->x, in.latest->y,
                      std::clamp(1 + double(in.scroll.y) * kWheelZoomPerPoint, 0.5, 2.0));
    } else if (in.scroll.x != 0 || in.scroll.y != 0) {
      // Shift turns a wheel that only goes up and down sideways.
      const bool sideways = in.mods.shift && in.scroll.x == 0;
      pan_by(app, t, sideways ? ImVec2(in.scroll.y, 0) : in.scroll);
    }
    view = canvas::active_canvas_view(app);
    if (view == nullptr) return events;
    t = view_transform_for(*view, frame.canvas_rect);
  }
  const ImGuiID down_id = pane_memory_id(kPointerDownKey, pane);
  bool down = ui::memory_get_temp<bool>(ctx, down_id).value_or(false);
  // 3. Drag panning.
  if (!down && in.dragged && (space_pan || in.middle_down)) {
    pan_by(app, t, in.movement);
    return events;
  }
  // 4. Ruler guides.
  if (route_guides(app, frame, in, tool, space_pan, *view)) return events;
  // 5. Pointer events.
  Mods mods = in.mods;
  mods.space = space_pan;
  const ImGuiID last_id = pane_memory_id(kLastClickKey, pane);
  const ImGuiID press_id = ui::ahash_str_seeded(last_id, "press");
  const ImGuiID hold_id = pane_memory_id(kHoldKey, pane);
  auto at = [&](ImVec2 s, PointerKind kind, Mods m) {
    const Point p = view_to_layout(t, s.x, s.y);
    events.push_back(PointerEvent{p.x, p.y, kind, m});
  };
  const ScreenRect& r = frame.canvas_rect;
  if (in.primary_pressed && !space_pan && in.press_origin) {
    const ImVec2 p = *in.press_origin;
    const std::optional<LastClick> last = ui::memory_get_temp<LastClick>(ctx, last_id);
    const bool is_double = in.toolkit_double_click || (last && in.time - last->time <= kDoubleClickSeconds &&
                                                       distance(p, last->position) <= kClickDistance);
    const bool within = t.rotation == 0 ? inside(r, p)
                                        : p.x >= in.region_min.x && p.y >= in.region_min.y &&
                                              p.x <= in.region_max.x && p.y <= in.region_max.y;
    if (in.hovered && within) {
      at(p, is_double ? PointerKind::DoubleClick : PointerKind::Press, mods);
      ui::memory_insert_temp(ctx, press_id, PressRecord{p, is_double});
      down = true;
    }
  }
  // A move that arrives with the release still reaches the tool first, so a
  // gesture ends where the button went up.
  const bool moved = in.movement.x != 0 || in.movement.y != 0;
  if (down && (in.dragged || in.primary_released) && moved && in.latest)
    at(*in.latest, PointerKind::Drag, mods);
  if (down && !in.primary_released && tool.id() == "hand" && !mods.alt) {
    std::optional<HoldState> hold = ui::memory_get_temp<HoldState>(ctx, hold_id);
    HoldState h = hold.value_or(HoldState{in.time, false});
    if (in.press_origin && in.latest && distance(*in.latest, *in.press_origin) < kHoldSlack && !h.fired &&
        in.time - h.start >= kHoldSeconds) {
      Mods up = mods;
      up.alt = false;
      at(*in.latest, PointerKind::Release, up);
      Mods again = mods;
      again.alt = true;
      at(*in.latest, PointerKind::Press, again);
      h.fired = true;
    } else if (!h.fired && host.repaint) {
      // Check the time again without waiting for input.
      host.repaint();
    }
    ui::memory_insert_temp(ctx, hold_id, h);
  } else {
    ui::memory_remove_temp(ctx, hold_id);
  }
  bool released = false;
  if (in.primary_released && down) {
    const ImVec2 l = in.latest.value_or(ImVec2(float(r.x + r.width * 0.5), float(r.y + r.height * 0.5)));
    at(l, PointerKind::Release, mods);
    const std::optional<PressRecord> press = ui::memory_get_temp<PressRecord>(ctx, press_id);
    if (press && distance(l, press->position) <= kClickDistance && !press->was_double)
      ui::memory_insert_temp(ctx, last_id, LastClick{in.time, l});
    else
      ui::memory_remove_temp(ctx, last_id);
    down = false;
    released = true;
  }
  if (!down && !released && in.hovered && in.latest) at(*in.latest, PointerKind::Hover, mods);
  ui::memory_insert_temp(ctx, down_id, down);
  // 6. Dispatch.
  const ViewSettings settings = tool_view_settings(app);
  for (const PointerEvent& e : events)
    if (auto done = tool_pointer_event(app.engine, e, settings); !done)
      set_status_message(app, fmt_command_error(done.error()));
  after_command(app);
  // 7. Alt + double click opens a placed image in its editor.
  const std::string_view tool_id = current_tool(app.engine).id();
  if (in.mods.alt && (tool_id == "selection" || tool_id == "directSelection") &&
      std::any_of(events.begin(), events.end(),
                  [](const PointerEvent& e) { return e.kind == PointerKind::DoubleClick; }) &&
      menu_item_enabled(app, "app.editOriginal"))
    (void)run_ui_command(app, "app.editOriginal", json::Object{});
  return events;
}

void canvas_pointer(UiApp& app, CanvasHost& host, const CanvasPointerInput& in) {
  if (in.frame == nullptr) return;
  const CanvasFrame& frame = *in.frame;
  const PointerFrameInput input = read_pointer_input(in, frame);
  if (app.engine.active_slot() == nullptr || canvas::active_canvas_view(app) == nullptr) return;
  (void)route_pointer(app, host, frame, input);
  // 8. Keyboard focus: the canvas's window takes the keys from a panel.
  if (input.drag_started || input.clicked) ImGui::SetWindowFocus();
  // 9. Keys and text go to the tool unless a text field has them.
  const std::optional<CaretMark> seen = std::exchange(host.caret_mark, caret_mark_of(app));
  if (input.text_field_focused || !ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows)) return;
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  note_canvas_has_keys(ctx, *ImGui::GetCurrentWindow());
  // A caret the keys moved is brought into view, as every editor does: by
  // the tool's keys and typing here, or by a shortcut run before the canvas
  // (a paste, a break character).
  const std::vector<ui::KeyEvent> keys = ui::frame_key_events(ctx);
  bool caret_keys = host.caret_mark && !(host.caret_mark == seen) &&
                    std::any_of(keys.begin(), keys.end(), [](const ui::KeyEvent& e) { return e.pressed; });
  if (tool_edits_text(app.engine)) {
    const std::string text = utf8_of(ImGui::GetIO().InputQueueCharacters);
    if (!text.empty()) {
      json::Object args;
      args.emplace("text", json::Value(text));
      // What was replaced (a reserved character typed) is said, as a paste says it.
      if (const CommandResult r = run_ui_command(app, "text.insert", json::Value(std::move(args))); r)
        if (std::string warnings = said_warnings(app, *r); !warnings.empty())
          set_status_message(app, std::move(warnings));
      caret_keys = true;
    }
  }
  const ViewSettings settings = tool_view_settings(app);
  for (const ui::KeyEvent& e : keys) {
    if (!e.pressed) continue;
    const std::optional<ToolKey> key = tool_key_of(e.key);
    if (!key) continue;
    Mods mods;
    mods.shift = e.modifiers.shift;
    mods.alt = e.modifiers.alt;
    mods.cmd = e.modifiers.command || e.modifiers.ctrl;
    mods.ctrl = e.modifiers.ctrl;
    const auto handled = tool_key_event(app.engine, *key, mods, settings);
    if (*key == ToolKey::Escape && (!handled || !*handled))
      (void)run_ui_command(app, "edit.deselectAll", json::Object{});
    after_command(app);
    caret_keys = caret_keys || (handled && *handled);
  }
  host.caret_mark = caret_mark_of(app);
  if (caret_keys) (void)bring_caret_into_view(app, frame.canvas_rect);
}

void install_pointer_hooks(CanvasHost& host) {
  host.pointer = canvas_pointer;
  host.tail = [&host](UiApp& app, const CanvasFrame& frame) { canvas_tail(app, host, frame); };
}

}  // namespace pm::canvas
