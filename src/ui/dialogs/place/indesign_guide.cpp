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

namespace {

// The open's warnings that carry names (files, fonts, parts), as patterns.
constexpr std::string_view kNamedWarnings[] = {
    "linked file not found: {}",
    "linked file outside the document's folder: {}",
    "font `{}` is missing; its text is set in {}",
    "{} of {} text frames end overset",
    "IDML part {} skipped: not in the package",
    "IDML part {} skipped: outside the package",
    "IDML part {} skipped: a URL",
    "IDML part {} skipped: not a part",
};

// The values standing for the pattern's "{}" in `text`, or none when the
// text does not have the pattern's form.
std::optional<std::vector<std::string>> pattern_values(std::string_view text, std::string_view pattern) {
  std::vector<std::string_view> literals;
  for (std::size_t at = 0;;) {
    const std::size_t hole = pattern.find("{}", at);
    literals.push_back(
        pattern.substr(at, hole == std::string_view::npos ? std::string_view::npos : hole - at));
    if (hole == std::string_view::npos) break;
    at = hole + 2;
  }
  if (!text.starts_with(literals.front())) return std::nullopt;
  std::size_t at = literals.front().size();
  std::vector<std::string> values;
  for (std::size_t i = 1; i < literals.size(); ++i) {
    const bool last = i + 1 == literals.size();
    const std::size_t next =
        last ? (text.ends_with(literals[i]) ? text.size() - literals[i].size() : std::string_view::npos)
             : text.find(literals[i], at);
    if (next == std::string_view::npos || next < at) return std::nullopt;
    values.emplace_back(text.substr(at, next - at));
    at = next + literals[i].size();
  }
  return values;
}

// The import's warnings in the interface's language: those naming files,
// fonts or parts by their pattern, the others as counted losses ("… left
// out 3 text variable(s)").
std::string localized_idml_warning(bool french, const std::string& text) {
  for (std::string_view pattern : kNamedWarnings)
    if (auto values = pattern_values(text, pattern)) return localize_format(french, pattern, *values);
  return localize_counted(french, text);
}

}  // namespace

void report_idml_opened(UiApp& app, const json::Value& result) {
  set_idml_opened_notice(app);
  const json::Value* warnings = result.find("warnings");
  if (!warnings || !warnings->is_array()) return;
  const bool french = !idg_english(app);
  std::string losses;
  for (const json::Value& w : warnings->as_array())
    if (w.is_string())
      losses += (losses.empty() ? "" : french ? " ; " : "; ") + localized_idml_warning(french, w.as_string());
  if (!losses.empty()) app.status_message += " " + losses + ".";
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
