#include "ui/shared/indesign_box.h"

#include <imgui.h>

#include <algorithm>
#include <utility>

#include "base/json/value.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/fonts.h"
#include "ui/lib/toolkit.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

// A label in the given family and size.
void idg_text(std::string_view text, std::string_view family, float size, ImU32 color, bool wrapped = false) {
  ImGuiContext* ctx = ImGui::GetCurrentContext();
  ui::ResolvedFont font = ui::resolve_font(*ctx, family, size);
  const bool pushed = font.atlas_font != nullptr && font.atlas_font->IsLoaded();
  if (pushed) {
    ImGui::PushFont(font.atlas_font);
    ImGui::SetWindowFontScale(font.scale);
  }
  ImGui::PushStyleColor(ImGuiCol_Text, color);
  if (wrapped)
    ui::label_wrapped(text);
  else
    ui::label(text);
  ImGui::PopStyleColor();
  if (pushed) {
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PopFont();
  }
}

}  // namespace

void open_idml_guide(UiApp& app, std::optional<std::string> notice) {
  app.indesign_guide_open = true;
  app.indesign_notice = std::move(notice);
}

void indesign_guide_box(UiApp& app) {
  const ImVec2 kPadding(14, 10);
  const bool english = app.state.language.empty();
  const UiPalette palette = widget_palette();
  const VerbatimTexts verbatim;  // the texts are chosen by language here
  ImGui::Dummy(ImVec2(0, 16));
  const float width = std::min(820.0f, ImGui::GetContentRegionAvail().x - 2 * kPadding.x);
  // The frame is as tall as what it holds, known once that is laid out: the
  // content goes on the upper channel, the frame under it afterwards.
  ImDrawList& list = *ImGui::GetWindowDrawList();
  list.ChannelsSplit(2);
  list.ChannelsSetCurrent(1);
  const ImVec2 top = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(ImVec2(top.x + kPadding.x, top.y + kPadding.y));
  ImGui::PushID("indesign_box");
  ImGui::BeginGroup();
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
  idg_text(english ? "COMING FROM INDESIGN?" : "VOUS VENEZ D'INDESIGN ?", "semibold", 11,
           IM_COL32(255, 0, 186, 255));
  ImGui::Dummy(ImVec2(0, 2));
  idg_text(
      english ? "Save your InDesign project as IDML (File \u203a Save As\u2026 \u203a InDesign Markup), then "
                "open it here. To send it back: File \u203a Export \u203a Export for InDesign (IDML)."
              : "Enregistrez votre projet InDesign en IDML (Fichier \u203a Enregistrer sous\u2026 \u203a "
                "InDesign Markup), puis ouvrez-le ici. Pour le renvoyer : Fichier \u203a Exporter \u203a "
                "Exporter pour InDesign (IDML).",
      "", 12.5f, widget_color(palette, palette_slot::text), true);
  ImGui::PopTextWrapPos();
  ImGui::Dummy(ImVec2(0, 6));
  if (ui::button(english ? "Open an InDesign File (IDML)\u2026##idg_open"
                         : "Ouvrir un fichier InDesign (IDML)\u2026##idg_open")
          .clicked)
    (void)run_ui_command(app, "app.openIdml", json::Value(json::Object{}));
  ImGui::SameLine();
  if (ui::button(english ? "Step by step##idg_steps" : "Marche \u00e0 suivre##idg_steps").clicked)
    open_idml_guide(app, std::nullopt);
  ImGui::EndGroup();
  ImGui::PopID();
  const ImVec2 bottom(top.x + width + 2 * kPadding.x, ImGui::GetItemRectMax().y + kPadding.y);
  list.ChannelsSetCurrent(0);
  list.AddRectFilled(top, bottom, widget_color(palette, palette_slot::panel_fill), 6);
  list.AddRect(top, bottom, widget_color(palette, palette_slot::border), 6, 0, 1);
  list.ChannelsMerge();
  ImGui::SetCursorScreenPos(top);
  ImGui::Dummy(ImVec2(bottom.x - top.x, bottom.y - top.y));
  ImGui::Dummy(ImVec2(0, 18));
}

}  // namespace pm
