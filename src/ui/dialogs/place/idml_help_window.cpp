#include "ui/dialogs/place/idml_help_window.h"

#include <imgui.h>

#include <string>

#include "ui/app_state.h"
#include "ui/widgets/idml_help.h"
#include "ui/widgets/widgets.h"

namespace pm {

void show_idml_help_window(UiApp& app) {
  if (!app.indesign_guide_open) return;
  const UiPalette palette = widget_palette();
  IdmlHelpColors colors;
  colors.title = widget_color(palette, palette_slot::text_strong);
  colors.body = widget_color(palette, palette_slot::text);
  colors.step = widget_color(palette, palette_slot::accent);
  colors.note = widget_color(palette, palette_slot::text_muted);
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  IdmlHelpRequests requests;
  const std::string title = std::string(idml_help_title(app.french)) + "###idml_help";
  ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x / 2, vp->Pos.y + vp->Size.y / 2), ImGuiCond_Appearing,
                          ImVec2(0.5f, 0.5f));
  bool open = true;
  if (ImGui::Begin(
          title.c_str(), &open,
          ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse))
    idml_help_window_body(app.french, colors, app.indesign_notice, vp->Size.y, requests);
  ImGui::End();
  if (!open || requests.close) {
    app.indesign_guide_open = false;
    app.indesign_notice.reset();
  }
  if (requests.open_idml) {
    app.indesign_guide_open = false;
    (void)run_ui_command(app, "app.openIdml", json::Object{});
  }
}

}  // namespace pm
