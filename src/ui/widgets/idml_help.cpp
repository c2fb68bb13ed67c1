#include "ui/widgets/idml_help.h"

#include <algorithm>
#include <array>

#include "base/strings.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/widgets/widget_core.h"

namespace pm {

namespace {

constexpr float kIdmlHelpWidth = 620;

struct IdmlGuideSection {
  std::string_view heading;
  std::array<std::string_view, 4> steps;  // empty entries are not shown
};

struct IdmlGuide {
  std::string_view title;
  std::string_view intro;
  std::array<IdmlGuideSection, 2> sections;
  std::array<std::string_view, 3> closing;
  std::string_view open_button;
  std::string_view close_button;
};

constexpr IdmlGuide kIdmlGuideEnglish{
    "Working with InDesign",
    "Kestrova Dive Ridider exchanges layouts with InDesign through IDML (InDesign Markup Language), the "
    "open interchange format that InDesign reads and writes. The .indd file itself is a closed format that "
    "no "
    "free software can open, so the exchange always goes through an .idml file.",
    {{{"Opening an InDesign project in Kestrova Dive Ridider",
       {"In InDesign, open the project and choose File \u203a Package\u2026: InDesign gathers the document, "
        "the "
        "linked images (\u201cLinks\u201d folder) and the fonts in one folder.",
        "Still in InDesign: File \u203a Save As\u2026 (or File \u203a Export\u2026) and choose the "
        "\u201cInDesign "
        "Markup (IDML)\u201d format. Save the .idml in the packaged folder, next to the \u201cLinks\u201d "
        "folder.",
        "In Kestrova Dive Ridider: File \u203a Open an InDesign File (IDML)\u2026, or drop the .idml on the "
        "window.",
        "Check the document (see \u201cWhat carries over\u201d below), then File \u203a Save As\u2026 to "
        "keep it "
        "in the application's own format (.kvbe)."}},
      {"Sending a Kestrova Dive Ridider project to InDesign",
       {"In Kestrova Dive Ridider: File \u203a Export \u203a Export for InDesign (IDML)\u2026 The images are "
        "included in the file.",
        "In InDesign: File \u203a Open\u2026 and choose the .idml. InDesign turns it into a new document.",
        "In InDesign: File \u203a Save As\u2026 to keep it as .indd.", ""}}}},
    {"What carries over: pages and parent pages, text frames and threading, paragraph, character and object "
     "styles, swatches and gradients, images, shapes and lines, groups, layers, transparency, drop shadow "
     "and "
     "feather, text wrap, page size, bleed, margins and columns.",
     "What doesn't carry over yet: tables, footnotes, objects anchored in the text, hyperlinks, guides, "
     "bullet "
     "and numbering details, text variables, nested styles. Check these after each exchange.",
     "Fonts: install the same fonts on both computers (InDesign's packaged folder holds the project's "
     "fonts), "
     "otherwise they are substituted."},
    "  Open an InDesign File (IDML)\u2026  ",
    "  Close  ",
};

constexpr IdmlGuide kIdmlGuideFrench{
    "Travailler avec InDesign",
    "Kestrova Dive Ridider \u00e9change les mises en page avec InDesign par l'IDML (InDesign Markup "
    "Language), "
    "le format d'\u00e9change ouvert qu'InDesign lit et \u00e9crit. Le fichier .indd lui-m\u00eame est un "
    "format "
    "ferm\u00e9 qu'aucun logiciel libre ne sait ouvrir\u00a0: l'\u00e9change passe donc toujours par un "
    "fichier "
    ".idml.",
    {{{"Ouvrir un projet InDesign dans Kestrova Dive Ridider",
       {"Dans InDesign, ouvrez le projet et choisissez Fichier \u203a Assembler\u2026\u00a0: InDesign "
        "r\u00e9unit "
        "le document, les images li\u00e9es (dossier \u00ab\u00a0Links\u00a0\u00bb) et les polices dans un "
        "seul "
        "dossier.",
        "Toujours dans InDesign\u00a0: Fichier \u203a Enregistrer sous\u2026 (ou Fichier \u203a "
        "Exporter\u2026) et choisissez le format \u00ab\u00a0InDesign Markup (IDML)\u00a0\u00bb. Enregistrez "
        "le "
        ".idml dans le dossier assembl\u00e9, \u00e0 c\u00f4t\u00e9 du dossier "
        "\u00ab\u00a0Links\u00a0\u00bb.",
        "Dans Kestrova Dive Ridider\u00a0: Fichier \u203a Ouvrir un fichier InDesign (IDML)\u2026, ou "
        "d\u00e9posez le .idml sur la fen\u00eatre.",
        "V\u00e9rifiez le document (voir \u00ab\u00a0Ce qui passe\u00a0\u00bb plus bas), puis Fichier \u203a "
        "Enregistrer sous\u2026 pour le garder dans le format propre de l'application (.kvbe)."}},
      {"Envoyer un projet Kestrova Dive Ridider vers InDesign",
       {"Dans Kestrova Dive Ridider\u00a0: Fichier \u203a Exporter \u203a Exporter pour InDesign "
        "(IDML)\u2026 Les images sont incluses dans le fichier.",
        "Dans InDesign\u00a0: Fichier \u203a Ouvrir\u2026 et choisissez le .idml. InDesign en fait un "
        "nouveau "
        "document.",
        "Dans InDesign\u00a0: Fichier \u203a Enregistrer sous\u2026 pour le garder en .indd.", ""}}}},
    {"Ce qui passe : pages et gabarits, blocs de texte et cha\u00eenage, styles de paragraphe, de "
     "caract\u00e8re et d'objet, nuanciers et d\u00e9grad\u00e9s, images, formes et lignes, groupes, "
     "calques, "
     "transparence, ombre port\u00e9e et contour progressif, habillage, format de page, fond perdu, marges "
     "et "
     "colonnes.",
     "Ce qui ne passe pas encore : tableaux, notes de bas de page, objets ancr\u00e9s dans le texte, "
     "hyperliens, rep\u00e8res, d\u00e9tails des puces et num\u00e9ros, variables de texte, styles "
     "imbriqu\u00e9s. V\u00e9rifiez-les apr\u00e8s chaque \u00e9change.",
     "Polices : installez les m\u00eames polices sur les deux ordinateurs (le dossier assembl\u00e9 par "
     "InDesign contient les polices du projet), sinon elles sont remplac\u00e9es."},
    "  Ouvrir un fichier InDesign (IDML)\u2026  ",
    "  Fermer  ",
};

const IdmlGuide& idml_guide(bool french) { return french ? kIdmlGuideFrench : kIdmlGuideEnglish; }

// Wrapped text of one size and colour, shown as it is.
void idml_help_text(std::string_view text, float size, ImU32 color, std::string_view family = "") {
  const widget::ScopedFont font(family, size);
  ImGui::PushStyleColor(ImGuiCol_Text, color);
  ui::label_wrapped(text);
  ImGui::PopStyleColor();
}

}  // namespace

std::string_view idml_help_title(bool french) { return idml_guide(french).title; }

float idml_help_scroll_limit(float screen_height) {
  return std::clamp(screen_height * 0.62f, 200.0f, 440.0f);
}

void idml_help_window_body(bool french, const IdmlHelpColors& colors, const std::optional<std::string>& note,
                           float screen_height, IdmlHelpRequests& requests) {
  const VerbatimTexts verbatim;  // both languages are carried here
  ImGui::BeginGroup();
  ImGui::Dummy(ImVec2(kIdmlHelpWidth, 0));
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kIdmlHelpWidth);
  idml_help_text(idml_help_title(french), 20, colors.title, "semibold");
  ImGui::Dummy(ImVec2(0, 4));
  if (note) {
    // A framed box as wide as the window, 4 points inside its frame.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ImVec2(at.x + 4, at.y + 4));
    ImGui::BeginGroup();
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kIdmlHelpWidth - 8);
    idml_help_text(*note, 13, colors.body);
    ImGui::PopTextWrapPos();
    ImGui::EndGroup();
    const ImVec2 box_max(at.x + kIdmlHelpWidth, ImGui::GetItemRectMax().y + 4);
    ImGui::GetWindowDrawList()->AddRect(at, box_max, colors.note);
    ImGui::SetCursorScreenPos(at);
    ImGui::Dummy(ImVec2(kIdmlHelpWidth, box_max.y - at.y));
    ImGui::Dummy(ImVec2(0, 6));
  }
  ImGui::PopTextWrapPos();
  const float limit = idml_help_scroll_limit(screen_height);
  if (ImGui::BeginChild("idml_guide", ImVec2(kIdmlHelpWidth, limit), false)) {
    ImGui::PushTextWrapPos(kIdmlHelpWidth - ImGui::GetStyle().ScrollbarSize);
    idml_help_guide(french, colors);
    ImGui::PopTextWrapPos();
  }
  ImGui::EndChild();
  ImGui::Dummy(ImVec2(0, 10));
  idml_help_buttons(french, requests);
  ImGui::EndGroup();
}

void idml_help_guide(bool french, const IdmlHelpColors& colors) {
  const VerbatimTexts verbatim;
  const IdmlGuide& g = idml_guide(french);
  idml_help_text(g.intro, 13, colors.body);
  for (const IdmlGuideSection& section : g.sections) {
    ImGui::Dummy(ImVec2(0, 12));
    idml_help_text(section.heading, 14.5f, colors.title, "semibold");
    ImGui::Dummy(ImVec2(0, 2));
    std::size_t n = 0;
    for (std::string_view step : section.steps) {
      if (step.empty()) continue;
      ++n;
      {
        const widget::ScopedFont font("semibold", 13);
        ui::label_colored(cat(n, "."), colors.step);
      }
      ImGui::SameLine();
      idml_help_text(step, 13, colors.body);
    }
  }
  ImGui::Dummy(ImVec2(0, 12));
  for (std::size_t i = 0; i < g.closing.size(); ++i) {
    if (i) ImGui::Dummy(ImVec2(0, 4));
    idml_help_text(g.closing[i], 12.5f, colors.note);
  }
}

void idml_help_buttons(bool french, IdmlHelpRequests& requests) {
  const VerbatimTexts verbatim;
  const IdmlGuide& g = idml_guide(french);
  if (ui::button(cat(g.open_button, "##idml_open")).clicked) requests.open_idml = true;
  ImGui::SameLine();
  if (ui::button(cat(g.close_button, "##idml_close")).clicked) requests.close = true;
}

}  // namespace pm
