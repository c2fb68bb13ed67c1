#include "ui/widgets/welcome_button.h"

#include <algorithm>
#include <string>

#include "ui/lib/text_layout.h"
#include "ui/widgets/widget_core.h"

namespace pm {

ui::Response welcome_button(ImU32 text, ImU32 accent, std::string_view label, bool primary) {
  const std::string shown = "  " + ui::apply_text_hook(label) + "  ";
  const ImU32 ink = primary ? IM_COL32(255, 255, 255, 255) : text;
  ui::TextFormat format;
  format.size = 14;
  format.color = ink;
  const ui::GalleyRef g = ui::ctx_layout_text(*ImGui::GetCurrentContext(), shown, format);
  const ImVec2 padding = ImGui::GetStyle().FramePadding;
  const ImVec2 size(g->size().x + 2 * padding.x, std::max(32.0f, g->size().y + 2 * padding.y));
  // The English label is the id, so a language switch keeps the button.
  ui::Response r = widget::allocate(size, widget::auto_id(label), true);
  if (!ImGui::IsItemVisible()) return r;
  ImDrawList& list = *ImGui::GetWindowDrawList();
  ImU32 fill = accent;
  if (!primary)
    fill = ImGui::GetColorU32(r.active    ? ImGuiCol_ButtonActive
                              : r.hovered ? ImGuiCol_ButtonHovered
                                          : ImGuiCol_Button);
  else if (r.active || r.hovered) {
    ImVec4 c = ImGui::ColorConvertU32ToFloat4(accent);
    c.x *= 0.9f, c.y *= 0.9f, c.z *= 0.9f;
    fill = ImGui::ColorConvertFloat4ToU32(c);
  }
  ui::painter_add_rect(list, r.min, r.max, ImGui::GetStyle().FrameRounding, fill);
  widget::paint_galley_at(list, *g, ImVec2((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2), 0.5f, 0.5f);
  return r;
}

}  // namespace pm
