#include "ui/canvas/pointer/tool_feedback.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/tool_bridge.h"
#include "ui/canvas/canvas_view.h"
#include "ui/canvas/overlays/overlay_common.h"
#include "ui/canvas/pointer/canvas_pointer.h"
#include "ui/canvas/pointer/pointer_memory.h"
#include "ui/canvas/pointer/rulers.h"
#include "ui/lib/text_layout.h"
#include "ui/lib/themes.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/canvas_colors.h"

namespace pm::canvas {

namespace {

constexpr float kDash = 3;

void line(ImDrawList& list, ImVec2 a, ImVec2 b, ImU32 colour, bool dashed) {
  if (dashed)
    overlay::dashed_segment(list, a, b, colour, 1, kDash, kDash);
  else
    list.AddLine(a, b, colour, 1);
}

void label(ImDrawList& list, ImVec2 corner, std::string_view text, const UiPalette& palette) {
  ui::TextFormat format;
  format.family = "proportional";
  format.size = 11;
  format.color = to_imgui(palette[canvas_slot::tool_label_text]);
  const ui::GalleyRef galley =
      ui::ctx_layout_text(*ImGui::GetCurrentContext(), ui::apply_text_hook(text), format);
  const ImVec2 size = galley ? galley->size() : ImVec2(0, 0);
  list.AddRectFilled(corner, ImVec2(corner.x + size.x + 10, corner.y + size.y + 6),
                     to_imgui(palette[canvas_slot::tool_label_fill]), 3);
  if (galley && !galley->rows.empty()) ui::painter_galley(list, ImVec2(corner.x + 5, corner.y + 3), *galley);
}

// A filled polygon with a dark outline, as cursors are drawn.
void shape(ImDrawList& list, std::initializer_list<ImVec2> points, ImVec2 at) {
  std::vector<ImVec2> p;
  for (ImVec2 q : points) p.emplace_back(at.x + q.x, at.y + q.y);
  list.AddConvexPolyFilled(p.data(), int(p.size()), IM_COL32_WHITE);
  list.AddPolyline(p.data(), int(p.size()), IM_COL32_BLACK, ImDrawFlags_Closed, 1);
}

void arrow(ImDrawList& list, ImVec2 at) { shape(list, {{0, 0}, {0, 16}, {4, 12}, {11, 11}}, at); }

void hand(ImDrawList& list, ImVec2 at, bool closed) {
  // The hot spot is the palm's centre.
  const ImVec2 c(at.x, at.y + 2);
  if (!closed)
    for (int i = 0; i < 4; ++i) {
      const float x = c.x - 6 + float(i) * 4;
      list.AddRectFilled(ImVec2(x - 1.5f, c.y - 11), ImVec2(x + 1.5f, c.y - 2), IM_COL32_WHITE, 1.5f);
      list.AddRect(ImVec2(x - 1.5f, c.y - 11), ImVec2(x + 1.5f, c.y - 2), IM_COL32_BLACK, 1.5f, 0, 1);
    }
  const float top = closed ? c.y - 6 : c.y - 3;
  list.AddRectFilled(ImVec2(c.x - 8, top), ImVec2(c.x + 7, c.y + 7), IM_COL32_WHITE, 4);
  list.AddRect(ImVec2(c.x - 8, top), ImVec2(c.x + 7, c.y + 7), IM_COL32_BLACK, 4, 0, 1);
  if (closed)
    for (int i = 1; i < 4; ++i) {
      const float x = c.x - 8 + float(i) * 3.75f;
      list.AddLine(ImVec2(x, top), ImVec2(x, top + 4), IM_COL32_BLACK, 1);
    }
}

void zoom(ImDrawList& list, ImVec2 at, bool in) {
  // The hot spot is the lens's centre.
  list.AddLine(ImVec2(at.x + 5, at.y + 5), ImVec2(at.x + 11, at.y + 11), IM_COL32_BLACK, 4);
  list.AddCircleFilled(at, 6.5f, IM_COL32_WHITE);
  list.AddCircle(at, 6.5f, IM_COL32_BLACK, 0, 1.5f);
  list.AddLine(ImVec2(at.x - 3.5f, at.y), ImVec2(at.x + 3.5f, at.y), IM_COL32_BLACK, 1.5f);
  if (in) list.AddLine(ImVec2(at.x, at.y - 3.5f), ImVec2(at.x, at.y + 3.5f), IM_COL32_BLACK, 1.5f);
}

}  // namespace

CursorChoice cursor_for(ToolCursor code) {
  switch (code) {
    case ToolCursor::Arrow:
    case ToolCursor::DirectArrow:
      return {ImGuiMouseCursor_Arrow, DrawnCursor::None};
    case ToolCursor::Move:
      return {ImGuiMouseCursor_ResizeAll, DrawnCursor::None};
    case ToolCursor::Crosshair:
    case ToolCursor::Pen:
    case ToolCursor::Eyedropper:
      return {ImGuiMouseCursor_None, DrawnCursor::Crosshair};
    case ToolCursor::ResizeHorizontal:
      return {ImGuiMouseCursor_ResizeEW, DrawnCursor::None};
    case ToolCursor::ResizeVertical:
      return {ImGuiMouseCursor_ResizeNS, DrawnCursor::None};
    case ToolCursor::ResizeNwSe:
      return {ImGuiMouseCursor_ResizeNWSE, DrawnCursor::None};
    case ToolCursor::ResizeNeSw:
      return {ImGuiMouseCursor_ResizeNESW, DrawnCursor::None};
    case ToolCursor::Rotate:
      return {ImGuiMouseCursor_None, DrawnCursor::Alias};
    case ToolCursor::Text:
      return {ImGuiMouseCursor_TextInput, DrawnCursor::None};
    case ToolCursor::Hand:
      return {ImGuiMouseCursor_None, DrawnCursor::OpenHand};
    case ToolCursor::HandGrabbing:
      return {ImGuiMouseCursor_None, DrawnCursor::ClosedHand};
    case ToolCursor::ZoomIn:
      return {ImGuiMouseCursor_None, DrawnCursor::ZoomIn};
    case ToolCursor::ZoomOut:
      return {ImGuiMouseCursor_None, DrawnCursor::ZoomOut};
    case ToolCursor::Duplicate:
    case ToolCursor::Place:
      return {ImGuiMouseCursor_None, DrawnCursor::Copy};
    case ToolCursor::NotAllowed:
      return {ImGuiMouseCursor_NotAllowed, DrawnCursor::None};
  }
  return {};
}

void draw_cursor(ImDrawList& list, DrawnCursor cursor, ImVec2 at) {
  switch (cursor) {
    case DrawnCursor::None:
      return;
    case DrawnCursor::Crosshair:
      for (float w : {3.0f, 1.0f}) {
        const ImU32 c = w > 1 ? IM_COL32_WHITE : IM_COL32_BLACK;
        list.AddLine(ImVec2(at.x - 9, at.y), ImVec2(at.x - 2, at.y), c, w);
        list.AddLine(ImVec2(at.x + 2, at.y), ImVec2(at.x + 9, at.y), c, w);
        list.AddLine(ImVec2(at.x, at.y - 9), ImVec2(at.x, at.y - 2), c, w);
        list.AddLine(ImVec2(at.x, at.y + 2), ImVec2(at.x, at.y + 9), c, w);
      }
      return;
    case DrawnCursor::Alias:
      arrow(list, at);
      list.AddRectFilled(ImVec2(at.x + 9, at.y + 13), ImVec2(at.x + 18, at.y + 22), IM_COL32_WHITE);
      list.AddRect(ImVec2(at.x + 9, at.y + 13), ImVec2(at.x + 18, at.y + 22), IM_COL32_BLACK);
      list.AddLine(ImVec2(at.x + 11, at.y + 20), ImVec2(at.x + 16, at.y + 15), IM_COL32_BLACK, 1.5f);
      list.AddLine(ImVec2(at.x + 13, at.y + 15), ImVec2(at.x + 16, at.y + 15), IM_COL32_BLACK, 1.5f);
      list.AddLine(ImVec2(at.x + 16, at.y + 15), ImVec2(at.x + 16, at.y + 18), IM_COL32_BLACK, 1.5f);
      return;
    case DrawnCursor::OpenHand:
      hand(list, at, false);
      return;
    case DrawnCursor::ClosedHand:
      hand(list, at, true);
      return;
    case DrawnCursor::ZoomIn:
      zoom(list, at, true);
      return;
    case DrawnCursor::ZoomOut:
      zoom(list, at, false);
      return;
    case DrawnCursor::Copy:
      arrow(list, at);
      list.AddRectFilled(ImVec2(at.x + 9, at.y + 13), ImVec2(at.x + 18, at.y + 22), IM_COL32_WHITE);
      list.AddRect(ImVec2(at.x + 9, at.y + 13), ImVec2(at.x + 18, at.y + 22), IM_COL32_BLACK);
      list.AddLine(ImVec2(at.x + 11, at.y + 17.5f), ImVec2(at.x + 16, at.y + 17.5f), IM_COL32_BLACK, 1.5f);
      list.AddLine(ImVec2(at.x + 13.5f, at.y + 15), ImVec2(at.x + 13.5f, at.y + 20), IM_COL32_BLACK, 1.5f);
      return;
  }
}

void draw_tool_shapes(ImDrawList& list, const ViewTransform& t, const OverlayShapes& shapes,
                      const UiPalette& palette) {
  const ImU32 feedback = to_imgui(palette[canvas_slot::tool_lines]);
  auto screen = [&](Point p) { return view_to_screen(t, p.x, p.y); };
  for (const OverlayShape& s : shapes) {
    if (const auto* m = std::get_if<overlay::MarqueeRect>(&s)) {
      const ScreenBox b = view_rect_to_screen(t, m->a, m->b);
      list.AddRectFilled(b.min, b.max, to_imgui(Rgba8{9, 16, 30, 30}));
      const ImU32 edge = to_imgui(opaque(200, 200, 200));
      const ImVec2 tl = b.min, tr(b.max.x, b.min.y), br = b.max, bl(b.min.x, b.max.y);
      line(list, tl, tr, edge, true);
      line(list, tr, br, edge, true);
      line(list, br, bl, edge, true);
      line(list, bl, tl, edge, true);
    } else if (const auto* l = std::get_if<overlay::Line>(&s)) {
      line(list, screen(l->a), screen(l->b), to_imgui(opaque(l->color[0], l->color[1], l->color[2])),
           l->dashed);
    } else if (const auto* lb = std::get_if<overlay::Label>(&s)) {
      const ImVec2 p = screen(lb->at);
      label(list, ImVec2(p.x + 14, p.y + 14), lb->text, palette);
    } else if (const auto* sl = std::get_if<overlay::SnapLine>(&s)) {
      line(list, screen(sl->a), screen(sl->b), feedback, false);
    } else if (const auto* me = std::get_if<overlay::Measure>(&s)) {
      const ImVec2 a = screen(me->a), b = screen(me->b);
      line(list, a, b, feedback, false);
      label(list, ImVec2((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f), me->text, palette);
    }
    // A freehand trail is not drawn.
  }
}

void canvas_tail(UiApp& app, CanvasHost& host, const CanvasFrame& frame) {
  ImDrawList& list = *frame.draw_list;
  const UiPalette palette = palette_for_brightness(app.state.brightness);
  const ScreenRect& r = frame.canvas_rect;
  const ScreenRect& a = frame.canvas_area;
  // 1. The power-zoom target.
  if (host.power_zoom.active && host.power_zoom.saved_zoom > 0) {
    const double w = r.width / host.power_zoom.saved_zoom, h = r.height / host.power_zoom.saved_zoom;
    const Point c = host.power_zoom.anchor;
    const ScreenBox b =
        view_rect_to_screen(frame.transform, {c.x - w * 0.5, c.y - h * 0.5}, {c.x + w * 0.5, c.y + h * 0.5});
    list.AddRect(b.min, b.max, to_imgui(opaque(230, 40, 40)), 0, 0, 1.5f);
  }
  // 2. The tool's feedback.
  const ViewSettings settings = tool_view_settings(app);
  draw_tool_shapes(list, frame.transform, tool_overlay(app.engine, settings), palette);
  // 3. Rulers.
  const ImGuiIO& io = ImGui::GetIO();
  const std::optional<ImVec2> pointer =
      ImGui::IsMousePosValid(&io.MousePos) ? std::optional<ImVec2>(io.MousePos) : std::nullopt;
  const bool rulers = app.state.rulers && app.state.screenMode != ScreenMode::Presentation &&
                      frame.transform.rotation % 4 == 0;
  if (rulers) {
    CanvasViewRecord* view = canvas::active_canvas_view(app);
    draw_rulers(list, app, a, r, frame.layout->placements, view, pointer);
  }
  // 6. The cursor (a guide drag sets its own).
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  const bool hovered =
      ui::memory_get_temp<bool>(ctx, pane_memory_id(kHoveredKey, frame.pane)).value_or(false);
  if (!hovered || !pointer || current_guide_drag(ctx)) return;
  const ImVec2 p = *pointer;
  if (p.x < r.x || p.y < r.y || p.x > a.x + a.width || p.y > a.y + a.height) return;
  const bool space = ImGui::IsKeyDown(ImGui::GetKeyIndex(ImGuiKey_Space));
  const bool middle = io.MouseDown[ImGuiMouseButton_Middle];
  const bool edits_text = tool_edits_text(app.engine);
  CursorChoice choice;
  if ((space && (!edits_text || middle)) || middle) {
    choice = {ImGuiMouseCursor_None, middle ? DrawnCursor::ClosedHand : DrawnCursor::OpenHand};
  } else {
    const Point l = view_to_layout(frame.transform, p.x, p.y);
    Mods mods;
    mods.shift = io.KeyShift;
    mods.alt = io.KeyAlt;
    mods.cmd = io.KeyCtrl;
    mods.ctrl = io.KeyCtrl;
    choice = cursor_for(tool_cursor(app.engine, l.x, l.y, mods, settings));
  }
  ImGui::SetMouseCursor(choice.system);
  if (choice.drawn != DrawnCursor::None) draw_cursor(*ImGui::GetForegroundDrawList(), choice.drawn, p);
}

}  // namespace pm::canvas
