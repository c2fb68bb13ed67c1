#include "ui/dialogs/place/indesign_guide.h"

#include <imgui.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/strings.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/indesign_box.h"
#include "ui/widgets/idml_help.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

bool idg_english(const UiApp& app) { return app.state.language.empty(); }

bool idg_ends_with_ci(std::string_view name, std::string_view suffix) {
  return name.size() >= 5 && name.size() >= suffix.size() &&
         to_lower_ascii(name.substr(name.size() - suffix.size())) == suffix;
}

void idg_close(UiApp& app) {
  app.indesign_guide_open = false;
  app.indesign_notice.reset();
}

}  // namespace

bool is_idml_name(std::string_view name) { return idg_ends_with_ci(name, ".idml"); }

bool is_indesign_document_name(std::string_view name) {
  return idg_ends_with_ci(name, ".indd") || idg_ends_with_ci(name, ".indt") ||
         idg_ends_with_ci(name, ".indb");
}

std::string indesign_document_explanation(bool english, std::string_view name) {
  if (english)
    return cat(
        "\u201c", name,
        "\u201d is an InDesign document (.indd), a closed format no free software can read: save it as "
        "IDML from InDesign first (step 2 below), then open the .idml file.");
  return cat(
      "\u00ab ", name,
      " \u00bb est un document InDesign (.indd). C'est un format ferm\u00e9 qu'aucun logiciel libre ne "
      "peut lire : enregistrez-le d'abord en IDML depuis InDesign (\u00e9tape 2 ci-dessous), puis ouvrez "
      "le fichier .idml.");
}

void explain_indesign_document(UiApp& app, std::string_view path) {
  std::string text = indesign_document_explanation(idg_english(app), file_name_of(path));
  set_status_message(app, text);
  app.indesign_guide_open = true;
  app.indesign_notice = std::move(text);
}

void set_idml_opened_notice(UiApp& app) {
  set_status_message(app,
                     idg_english(app)
                         ? "Opened from InDesign (IDML). Check tables, footnotes and anchored objects: Help "
                           "\u203a Working with InDesign."
                         : "Ouvert depuis InDesign (IDML). V\u00e9rifiez les tableaux, notes et objets "
                           "ancr\u00e9s : Aide \u203a Travailler avec InDesign.");
}

void report_idml_opened(UiApp& app, const json::Value& result) {
  set_idml_opened_notice(app);
  std::vector<std::string> warnings = localized_warnings(app, result);
  const bool french = !idg_english(app);
  std::string losses;
  for (const std::string& w : warnings) losses += (losses.empty() ? "" : french ? " ; " : "; ") + w;
  if (!losses.empty()) app.status_message += " " + losses + ".";
  if (!warnings.empty())
    keep_document_report(app, std::string(localize_text(french, "Opened, with warnings")),
                         std::move(warnings));
}

void set_idml_exported_message(UiApp& app, std::string_view path) {
  const std::string_view name = file_name_of(path);
  set_status_message(app,
                     idg_english(app)
                         ? cat(name,
                               " exported for InDesign: in InDesign, File \u203a Open\u2026 this file, "
                               "then save it as .indd.")
                         : cat(name,
                               " export\u00e9 pour InDesign : dans InDesign, Fichier \u203a Ouvrir\u2026 ce "
                               "fichier, puis enregistrez-le en .indd."));
}

void show_indesign_guide(UiApp& app) {
  if (!app.indesign_guide_open) return;
  const bool english = idg_english(app);
  const UiPalette palette = widget_palette();
  constexpr const char* kGuide = "indesign-guide";
  if (!ImGui::IsPopupOpen(kGuide)) ImGui::OpenPopup(kGuide);
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x / 2, vp->Pos.y + vp->Size.y / 2), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(648, 0));
  ImGui::PushStyleColor(ImGuiCol_ModalWindowDimBg, IM_COL32(0, 0, 0, 100));
  const bool shown =
      ImGui::BeginPopupModal(kGuide, nullptr,
                             ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
  ImGui::PopStyleColor();
  IdmlHelpRequests requests;
  if (shown) {
    // One window: the title, the notice in its frame, the step-by-step guide
    // and the two buttons.
    IdmlHelpColors colors;
    colors.title = widget_color(palette, palette_slot::text_strong);
    colors.body = widget_color(palette, palette_slot::text);
    colors.step = widget_color(palette, palette_slot::accent);
    colors.note = widget_color(palette, palette_slot::text_muted);
    idml_help_window_body(!english, colors, app.indesign_notice, vp->Size.y, requests);
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) requests.close = true;
    if (requests.close || requests.open_idml) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  }
  const bool close = requests.close, open_idml = requests.open_idml;
  if (close || open_idml) idg_close(app);
  if (open_idml) (void)run_ui_command(app, "app.openIdml", json::Value(json::Object{}));
}

}  // namespace pm
