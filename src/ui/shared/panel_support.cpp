#include "ui/shared/panel_support.h"

#include <algorithm>

#include "ui/lib/toolkit.h"
#include "ui/widgets/widgets.h"

namespace pm::props {

void row_label(std::string_view text) {
  ImGui::AlignTextToFramePadding();
  ui::label_colored(text, widget_color(widget_palette(), palette_slot::text));
}

void muted_label(std::string_view text) {
  ui::label_colored(text, widget_color(widget_palette(), palette_slot::text_muted));
}

void strong_label(std::string_view text) {
  ui::label_colored(text, widget_color(widget_palette(), palette_slot::text_strong));
}

float full_width() { return std::max(ImGui::GetContentRegionAvail().x - 8, 60.0f); }

ui::Response inline_selectable(std::string_view label, bool selected) {
  const std::string shown = ui::widget_display_text(label);
  return ui::selectable(label, selected, ImVec2(ImGui::CalcTextSize(shown.c_str()).x, 0));
}

}  // namespace pm::props

#include <imgui_internal.h>

#include "ui/widgets/widget_core.h"

namespace pm::props {

namespace {
ControlRectRecorder& control_recorder() {
  static ControlRectRecorder recorder;
  return recorder;
}
}  // namespace

void install_control_rect_recorder(ControlRectRecorder recorder) { control_recorder() = std::move(recorder); }

void note_control(std::string_view salt) {
  if (control_recorder()) control_recorder()(salt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

ui::Response dropdown_face(std::string_view salt, std::string_view label, float width, float height) {
  const UiPalette p = widget_palette();
  ui::Response r = widget::allocate(ImVec2(width, height), widget::auto_id(salt), true);
  note_control(salt);
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const ImU32 border = widget_color(p, palette_slot::border);
  ui::painter_add_rect(list, r.min, r.max, 0,
                       widget_color(p, r.hovered ? palette_slot::hover_fill : palette_slot::field_fill),
                       border);
  ui::painter_line(list, ImVec2(r.max.x - 18, r.min.y), ImVec2(r.max.x - 18, r.max.y), border, 1);
  const float cy = (r.min.y + r.max.y) / 2;
  widget::paint_chevron(list, ImVec2(r.max.x - 9, cy), 4, 2, widget_color(p, palette_slot::icon));
  ui::GalleyRef g = widget::plain_galley(label, 11, widget_color(p, palette_slot::text));
  list.PushClipRect(r.min, ImVec2(r.max.x - 20, r.max.y), true);
  widget::paint_galley_at(list, *g, ImVec2(r.min.x + 7, cy), 0, 0.5f);
  list.PopClipRect();
  return r;
}

bool popup_below(std::string_view salt, bool clicked, const ui::Response& anchor, float min_width) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImGuiID id = widget::auto_id(std::string(salt) + "##popup");
  const bool open = ImGui::IsPopupOpen(id, ImGuiPopupFlags_None);
  if (clicked) {
    if (open)
      ImGui::ClosePopupToLevel(g.BeginPopupStack.Size, true);
    else
      ImGui::OpenPopupEx(id, ImGuiPopupFlags_None);
  }
  if (!ImGui::IsPopupOpen(id, ImGuiPopupFlags_None)) return false;
  // At most 360 points, inside the window.
  ::pm::detail::place_list_popup(anchor, min_width, 360);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove;
  return ImGui::BeginPopupEx(id, flags);
}

}  // namespace pm::props
