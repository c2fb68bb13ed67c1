#include "ui/widgets/view_toggles.h"

#include <imgui.h>

#include <array>
#include <string>

#include "ui/i18n/translate.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

struct ViewToggleButton {
  std::string_view icon;
  std::string_view label;
};

void view_toggle_group(bool french, const std::array<ViewToggleButton, 3>& buttons,
                       const std::array<bool*, 3>& flags, ViewToggleNote note) {
  ImGui::Dummy(ImVec2(4, 0));
  ImGui::SameLine(0, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(14, ImGui::GetStyle().ItemSpacing.y));
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (i) ImGui::SameLine();
    const std::string hover(localize_text(french, buttons[i].label));
    if (tooltip_icon_button(buttons[i].icon, *flags[i], hover, 23, 21).clicked) *flags[i] = !*flags[i];
    if (note) note(buttons[i].icon);
  }
  ImGui::PopStyleVar();
}

}  // namespace

void grid_toggles_ui(bool french, bool& document_grid, bool& baseline_grid, bool& rulers,
                     ViewToggleNote note) {
  view_toggle_group(french,
                    {{{"grid-document", "Show Document Grid"},
                      {"grid-baseline", "Show Baseline Grid"},
                      {"rulers", "Show Rulers"}}},
                    {&document_grid, &baseline_grid, &rulers}, note);
}

void guide_toggles_ui(bool french, bool& smart_guides, bool& guides_locked, bool& guides_shown,
                      ViewToggleNote note) {
  view_toggle_group(
      french,
      {{{"guides-smart", "Smart Guides"}, {"guides-lock", "Lock Guides"}, {"guides-show", "Show Guides"}}},
      {&smart_guides, &guides_locked, &guides_shown}, note);
}

}  // namespace pm
