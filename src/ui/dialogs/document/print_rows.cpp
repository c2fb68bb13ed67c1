#include "ui/dialogs/document/print_rows.h"

#include <imgui.h>

#include <string>

#include "base/strings.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"

namespace pm {

namespace {

// A selectable as wide as its (translated) text.
bool print_choice(std::string_view english, std::string_view id, bool selected) {
  const std::string shown(localize_text(french_interface(), english));
  const VerbatimTexts verbatim;
  const ImVec2 size = ImGui::CalcTextSize(shown.c_str());
  return ui::selectable(cat(shown, "##", id), selected, size).clicked;
}

}  // namespace

void print_range_row_ui(json::Value& fields) {
  const std::string range = dialog_field_text(fields, "range");
  ImGui::BeginGroup();
  if (print_choice("All", "print_all", range == "all")) set_dialog_field(fields, "range", json::Value("all"));
  ImGui::SameLine();
  ImGui::BeginGroup();
  if (print_choice("Range:", "print_range", range == "range"))
    set_dialog_field(fields, "range", json::Value("range"));
  ImGui::SameLine();
  dialog_field_text_edit(fields, "pages", 120);
  ImGui::EndGroup();
  ImGui::EndGroup();
}

void print_options_row_ui(json::Value& fields) {
  const bool french = french_interface();
  ImGui::BeginGroup();
  dialog_field_checkbox(fields, "spreads", localize_text(french, "Spreads"));
  ImGui::SameLine();
  dialog_field_checkbox(fields, "marks", localize_text(french, "Printer's Marks"));
  ImGui::SameLine();
  dialog_field_checkbox(fields, "bleed", localize_text(french, "Include Bleed"));
  ImGui::EndGroup();
}

}  // namespace pm
