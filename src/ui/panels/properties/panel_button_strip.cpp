#include "ui/panels/properties/panel_button_strip.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "base/strings.h"
#include "ui/i18n/translate.h"
#include "ui/shared/generated_submenus.h"
#include "ui/widgets/widgets.h"

namespace pm {

bool panel_strip_click(std::string_view panel, std::optional<std::string>& open_panel,
                       std::span<const std::string> floating) {
  if (std::find(floating.begin(), floating.end(), panel) != floating.end()) {
    // The floating window's id, whatever its (translated) title.
    if (ImGui::GetCurrentContext())
      if (ImGuiWindow* window = ImGui::FindWindowByName(cat("###floating_panel", panel).c_str()))
        ImGui::FocusWindow(window);
    return true;
  }
  if (open_panel && *open_panel == panel)
    open_panel.reset();
  else
    open_panel = std::string(panel);
  return false;
}

void panel_button_strip(std::optional<std::string>& open_panel, std::span<const std::string> floating,
                        bool french) {
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
  for (const PanelInfo& b : further_panels()) {
    const bool is_floating = std::find(floating.begin(), floating.end(), b.id) != floating.end();
    const bool selected = is_floating || (open_panel && *open_panel == b.id);
    ImGui::PushID(b.id.data(), b.id.data() + b.id.size());
    const std::string hover(localize_text(french, b.label));
    if (icon_button(b.icon, 28, selected, hover).clicked) panel_strip_click(b.id, open_panel, floating);
    ImGui::PopID();
    ImGui::Dummy(ImVec2(0, 1));
  }
  ImGui::PopStyleVar();
}

}  // namespace pm
