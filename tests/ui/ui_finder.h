#pragma once
// Finds where a widget of known id was drawn by moving the pointer over a
// region until the toolkit reports the id hovered: the interface tests then
// click and type into it as a user would, whatever the layout around it.

#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <string_view>

#include "widget_harness.h"

namespace pm::test {

// The id of a spin field's text edit, for a field of that salt drawn
// directly in the harness's window.
inline ImGuiID spin_edit_id(std::string_view salt) {
  ImGuiWindow* window = ImGui::FindWindowByName("test");
  const ImGuiID field = window->GetID(salt.data(), salt.data() + salt.size());
  return ImHashStr("##edit", 0, field);
}

// The first point (scanning rows `step` apart) at which `id` is hovered.
template <class Body>
std::optional<ImVec2> find_hovered(WidgetHarness& ui, ImGuiID id, ImVec2 from, ImVec2 to, Body&& body,
                                   float step = 6) {
  for (float y = from.y; y <= to.y; y += step)
    for (float x = from.x; x <= to.x; x += step) {
      ui.move_to(ImVec2(x, y));
      ui.frame(body);
      if (ImGui::GetCurrentContext()->HoveredId == id) return ImVec2(x + 2, y + 2);
    }
  return std::nullopt;
}

// Clicks into the text edit at `at`, selects all, types `text` and presses
// Enter.
template <class Body>
void type_into_at(WidgetHarness& ui, ImVec2 at, std::string_view text, Body&& body) {
  ui.click(at, body);
  ImGui::GetIO().KeyCtrl = true;
  ui.press(ImGuiKey_A, body);
  ImGui::GetIO().KeyCtrl = false;
  ui.type(text);
  ui.frame(body);
  ui.press(ImGuiKey_Enter, body);
}

}  // namespace pm::test
