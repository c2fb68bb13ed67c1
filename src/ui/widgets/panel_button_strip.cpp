#include "ui/widgets/panel_button_strip.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "base/strings.h"
#include "ui/i18n/translate.h"
#include "ui/widgets/widgets.h"

namespace pm {

const std::array<PanelStripButton, 34> kPanelStripButtons{{
    {"stroke", "Stroke", "panel-stroke"},
    {"swatches", "Swatches", "panel-swatches"},
    {"color", "Color", "panel-color"},
    {"gradient", "Gradient", "tool-gradient"},
    {"effects", "Effects", "panel-effects"},
    {"paragraphStyles", "Paragraph Styles", "panel-pstyles"},
    {"characterStyles", "Character Styles", "panel-cstyles"},
    {"character", "Character", "panel-character"},
    {"glyphs", "Glyphs", "panel-character"},
    {"paragraph", "Paragraph", "panel-paragraph"},
    {"textWrap", "Text Wrap", "panel-wrap"},
    {"table", "Table", "panel-table"},
    {"align", "Align", "panel-align"},
    {"pathfinder", "Pathfinder", "tool-scissors"},
    {"links", "Links", "panel-links"},
    {"info", "Info", "panel-info"},
    {"preflight", "Preflight", "panel-preflight"},
    {"attributes", "Attributes", "panel-attributes"},
    {"conditions", "Conditional Text", "panel-conditions"},
    {"notes", "Notes", "panel-notes"},
    {"library", "Library", "panel-library"},
    {"hyperlinks", "Hyperlinks", "panel-hyperlinks"},
    {"bookmarks", "Bookmarks", "panel-bookmarks"},
    {"articles", "Articles", "panel-articles"},
    {"tags", "Tags", "panel-tags"},
    {"book", "Book", "panel-library"},
    {"states", "Object States", "panel-articles"},
    {"buttons", "Buttons and Forms", "panel-articles"},
    {"liquid", "Liquid Layout", "panel-pages"},
    {"media", "Media", "panel-articles"},
    {"transitions", "Page Transitions", "panel-pages"},
    {"trackChanges", "Track Changes", "panel-articles"},
    {"scripts", "Scripts", "panel-library"},
    {"dataMerge", "Data Merge", "panel-datamerge"},
}};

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
  for (const PanelStripButton& b : kPanelStripButtons) {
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
