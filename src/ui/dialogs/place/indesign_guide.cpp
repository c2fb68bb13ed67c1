#include "ui/dialogs/place/indesign_guide.h"

#include <imgui.h>

#include <algorithm>
#include <utility>

#include "base/strings.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/fonts.h"
#include "ui/lib/toolkit.h"
#include "ui/widgets/idml_help.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

bool idg_english(const UiApp& app) { return app.state.language.empty(); }

bool idg_ends_with_ci(std::string_view name, std::string_view suffix) {
  return name.size() >= 5 && name.size() >= suffix.size() &&
         to_lower_ascii(name.substr(name.size() - suffix.size())) == suffix;
}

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
  const json::Value* warnings = result.find("warnings");
  if (!warnings || !warnings->is_array()) return;
  const bool french = !idg_english(app);
  std::string losses;
  for (const json::Value& w : warnings->as_array())
    if (w.is_string())
      losses += (losses.empty() ? "" : french ? " ; " : "; ") + localize_counted_text(french, w.as_string());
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

void open_idml_guide(UiApp& app, std::optional<std::string> notice) {
  app.indesign_guide_open = true;
  app.indesign_notice = std::move(notice);
}

void indesign_guide_box(UiApp& app) {
  const bool english = idg_english(app);
  const UiPalette palette = widget_palette();
  const VerbatimTexts verbatim;  // the texts are chosen by language here
  ImGui::Dummy(ImVec2(0, 16));
  const float width = std::min(820.0f, ImGui::GetContentRegionAvail().x - 28) + 28;
  ImGui::PushStyleColor(ImGuiCol_ChildBg, widget_color(palette, palette_slot::panel_fill));
  ImGui::PushStyleColor(ImGuiCol_Border, widget_color(palette, palette_slot::border));
  ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 6);
  ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14, 10));
  ImGui::BeginChild("indesign_box", ImVec2(width, 0), true,
                    ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_AlwaysAutoResize);
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width - 28);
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
  ImGui::EndChild();
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(2);
  ImGui::Dummy(ImVec2(0, 18));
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
