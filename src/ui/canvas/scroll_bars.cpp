#include "ui/canvas/scroll_bars.h"

#include <algorithm>
#include <cmath>

#include "ui/canvas/canvas_view.h"
#include "ui/lib/themes.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/canvas_colors.h"

namespace pm::canvas {

namespace {

struct Axis {
  float track_start, track_length;
  double lo, hi, visible, position;
};

Axis axis_of(int axis, const CanvasViewRecord& view, const ScreenRect& r, const Rect& extent) {
  Axis a{};
  if (axis == 0) {
    a.track_start = float(r.x);
    a.track_length = float(r.width) - kScrollBarWidth;
    a.visible = r.width / view.zoom;
    a.position = view.x;
    a.lo = std::min(extent.x0, view.x);
    a.hi = std::max(extent.x1, view.x + a.visible);
  } else {
    a.track_start = float(r.y);
    a.track_length = float(r.height) - kScrollBarWidth;
    a.visible = r.height / view.zoom;
    a.position = view.y;
    a.lo = std::min(extent.y0, view.y);
    a.hi = std::max(extent.y1, view.y + a.visible);
  }
  return a;
}

ImVec2 bar_min(int axis, const ScreenRect& r) {
  return axis == 0 ? ImVec2(float(r.x), float(r.y + r.height) - kScrollBarWidth)
                   : ImVec2(float(r.x + r.width) - kScrollBarWidth, float(r.y));
}
ImVec2 bar_max(int axis, const ScreenRect& r) {
  return axis == 0 ? ImVec2(float(r.x + r.width) - kScrollBarWidth, float(r.y + r.height))
                   : ImVec2(float(r.x + r.width), float(r.y + r.height) - kScrollBarWidth);
}

}  // namespace

std::pair<float, float> scroll_thumb_geometry(float a, float g, double c, double d, double e, double f) {
  if (g <= 0 || d <= 0) return {a, std::max(g, 0.0f)};
  const float m = std::min(g, 24.0f);
  const float l = std::min(g, std::max(m, float(f / d * g)));
  const float start = a + float((e - c) / std::max(d - f, 0x1p-52) * double(g - l));
  return {std::clamp(start, a, a + g - l), l};
}

bool scroll_bars_shown(const UiApp& app, const CanvasViewRecord* view, const ScreenRect& rect) {
  return view != nullptr && view->rotation % 4 == 0 && app.state.screenMode != ScreenMode::Presentation &&
         rect.width >= 96 && rect.height >= 96 && view->zoom > 0;
}

ScrollBarsState scroll_bars_interact(UiApp& app, const ScreenRect& r, const Rect& extent) {
  ScrollBarsState state;
  CanvasViewRecord* view = canvas::active_canvas_view(app);
  if (!scroll_bars_shown(app, view, r)) return state;
  double next[2] = {view->x, view->y};
  const ImGuiIO& io = ImGui::GetIO();
  for (int axis = 0; axis < 2; ++axis) {
    const Axis a = axis_of(axis, *view, r, extent);
    const auto [thumb_start, thumb_length] =
        scroll_thumb_geometry(a.track_start, a.track_length, a.lo, a.hi - a.lo, a.position, a.visible);
    ImGui::PushID("canvas_scroll_bar");
    ImGui::PushID(int(app.current_pane));
    ImGui::PushID(axis);
    const ImVec2 lo = bar_min(axis, r), hi = bar_max(axis, r);
    ImGui::SetCursorScreenPos(lo);
    ImGui::InvisibleButton("##bar", ImVec2(std::max(hi.x - lo.x, 1.0f), std::max(hi.y - lo.y, 1.0f)));
    const bool dragged = ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0.0f);
    const bool clicked = ImGui::IsItemClicked(ImGuiMouseButton_Left);
    state.active[axis] = ImGui::IsItemHovered() || ImGui::IsItemActive();
    ImGui::PopID();
    ImGui::PopID();
    ImGui::PopID();
    double position = a.position;
    const float delta = axis == 0 ? io.MouseDelta.x : io.MouseDelta.y;
    if (dragged && delta != 0) {
      position += delta * std::max(a.hi - a.lo - a.visible, 0.0) /
                  std::max(double(a.track_length - thumb_length), 1.0);
    } else if (clicked) {
      const float pointer = axis == 0 ? io.MousePos.x : io.MousePos.y;
      if (pointer < thumb_start || pointer > thumb_start + thumb_length)
        position = a.lo + (pointer - a.track_start) / a.track_length * (a.hi - a.lo) - a.visible * 0.5;
    }
    next[axis] = std::clamp(position, a.lo, std::max(a.lo, a.lo + (a.hi - a.lo) - a.visible));
  }
  if (next[0] != view->x || next[1] != view->y) (void)store_view(*view, next[0], next[1], view->zoom);
  return state;
}

void paint_scroll_bars(ImDrawList& list, UiApp& app, const ScreenRect& r, const Rect& extent,
                       const ScrollBarsState& state) {
  CanvasViewRecord* view = canvas::active_canvas_view(app);
  if (!scroll_bars_shown(app, view, r)) return;
  const UiPalette palette = palette_for_brightness(app.state.brightness);
  const ImU32 track = to_imgui(palette[canvas_slot::faint_fill]);
  const Rgba8 thumb = palette[canvas_slot::scroll_thumb];
  const ImVec2 corner_min(float(r.x + r.width) - kScrollBarWidth, float(r.y + r.height) - kScrollBarWidth);
  list.AddRectFilled(corner_min, ImVec2(float(r.x + r.width), float(r.y + r.height)), track);
  for (int axis = 0; axis < 2; ++axis) {
    const ImVec2 lo = bar_min(axis, r), hi = bar_max(axis, r);
    list.AddRectFilled(lo, hi, track);
    const Axis a = axis_of(axis, *view, r, extent);
    const auto [start, length] =
        scroll_thumb_geometry(a.track_start, a.track_length, a.lo, a.hi - a.lo, a.position, a.visible);
    ImVec2 tmin = axis == 0 ? ImVec2(start, lo.y) : ImVec2(lo.x, start);
    ImVec2 tmax = axis == 0 ? ImVec2(start + length, hi.y) : ImVec2(hi.x, start + length);
    tmin = ImVec2(tmin.x + 2.5f, tmin.y + 2.5f);
    tmax = ImVec2(tmax.x - 2.5f, tmax.y - 2.5f);
    list.AddRectFilled(tmin, tmax, to_imgui(state.active[axis] ? thumb : color_at(thumb, 0.55)), 3.0f);
  }
}

}  // namespace pm::canvas
