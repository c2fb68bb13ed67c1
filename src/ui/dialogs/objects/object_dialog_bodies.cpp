#include "ui/dialogs/objects/object_dialog_bodies.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "base/strings.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/dialogs/objects/object_dialogs.h"
#include "ui/i18n/translate.h"
#include "ui/lib/fonts.h"
#include "ui/lib/toolkit.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

// A combo whose face is `face` (English) and whose entries store values;
// `Entry` is any table row with an English `label` and its `value`.
template <class Entry>
void objdlg_combo(const UiApp& app, json::Value& f, std::string_view key, std::string_view face,
                  std::span<const Entry> choices, float width) {
  const std::string current = dialog_field_text(f, key);
  const std::string shown(dialog_text(app, face));
  ImGui::SetNextItemWidth(width);
  const std::string id = cat("##objdlg.", key);
  if (!ImGui::BeginCombo(id.c_str(), shown.c_str())) return;
  const VerbatimTexts verbatim;
  for (const Entry& c : choices)
    if (ui::selectable(cat(dialog_text(app, c.label), "##", c.value), c.value == current).clicked)
      set_dialog_field(f, key, json::Value(std::string(c.value)));
  ImGui::EndCombo();
}

void objdlg_cell_label(const UiApp& app, std::string_view label) {
  dialog_grid_cell();
  dialog_label(app, label);
  dialog_grid_cell();
}

void objdlg_text_cell(const UiApp& app, json::Value& f, std::string_view label, std::string_view key,
                      float width) {
  objdlg_cell_label(app, label);
  dialog_field_text_edit(f, key, width);
}

void objdlg_hint(const UiApp& app, std::string_view text, float size) {
  ImGuiContext* ctx = ImGui::GetCurrentContext();
  ui::ResolvedFont font = ui::resolve_font(*ctx, "proportional", size);
  const bool pushed = font.atlas_font != nullptr && font.atlas_font->IsLoaded();
  if (pushed) {
    ImGui::PushFont(font.atlas_font);
    ImGui::SetWindowFontScale(font.scale);
  }
  dialog_label(app, text);
  if (pushed) {
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PopFont();
  }
}

// The nine squares of a frame's reference points, row by row from the top
// left, 14 points each with 2 between; the current one is filled (none
// while the pictures differ).
void objdlg_reference_grid(json::Value& f, bool mixed) {
  const int current = mixed ? -1 : align_point_of(f);
  const UiPalette palette = widget_palette();
  const ImU32 ink = widget_color(palette, palette_slot::text);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2, 2));
  ImGui::BeginGroup();
  for (int i = 0; i < 9; ++i) {
    if (i % 3 != 0) ImGui::SameLine();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::PushID(i);
    if (ImGui::InvisibleButton("##refpt", ImVec2(14, 14)))
      set_dialog_field(f, "align", json::Value(std::uint64_t(i)));
    ImGui::PopID();
    ImDrawList& list = *ImGui::GetWindowDrawList();
    ui::painter_add_rect(list, at, ImVec2(at.x + 14, at.y + 14), 0, i == current ? ink : 0, ink, 1.0f);
  }
  ImGui::EndGroup();
  ImGui::PopStyleVar();
}

}  // namespace

int align_point_of(const json::Value& fields) {
  std::optional<double> n = dialog_field_number(fields, "align");
  if (!n || std::isnan(*n)) return 4;
  return static_cast<int>(std::trunc(std::clamp(*n, 0.0, 255.0)));
}

void qr_type_row(const UiApp& app, json::Value& f) {
  dialog_label(app, "Type:");
  ImGui::SameLine();
  objdlg_combo(app, f, "type", qr_type_label(dialog_field_text(f, "type")), qr_types(), 160);
}

void qr_code_body(UiApp& app, OpenDialog& dialog) {
  json::Value& f = dialog.values;
  qr_type_row(app, f);
  const std::string type = dialog_field_text(f, "type");
  if (!begin_dialog_grid("qr_code_fields", 2)) return;
  for (const QrField& field : qr_type_fields(type)) objdlg_text_cell(app, f, field.label, field.key, 260);
  objdlg_text_cell(app, f, "Color:", "color", 160);
  end_dialog_grid();
}

void frame_size_body(UiApp& app, OpenDialog& dialog) {
  if (!begin_dialog_grid("frame_size_fields", 2)) return;
  objdlg_text_cell(app, dialog.values, "Width", "width", 90);
  objdlg_text_cell(app, dialog.values, "Height", "height", 90);
  end_dialog_grid();
}

void fitting_row(const UiApp& app, json::Value& f, bool mixed) {
  dialog_label(app, "Fitting:");
  ImGui::SameLine();
  const std::string_view face =
      mixed ? dialog_text(app, kMixedFieldHint) : fitting_label(dialog_field_text(f, "fitting"));
  objdlg_combo(app, f, "fitting", face, fitting_entries(), 200);
}

void align_from_row(const UiApp& app, json::Value& f, bool mixed) {
  dialog_label(app, "Align From:");
  ImGui::SameLine();
  objdlg_reference_grid(f, mixed);
}

void fitting_options_body(UiApp& app, OpenDialog& dialog) {
  json::Value& f = dialog.values;
  // An option the pictures differ in shows as mixed until it is set.
  const std::string mixed(dialog_text(app, kMixedFieldHint));
  dialog_field_checkbox(f, "autoFit",
                        dialog_field_mixed(dialog, "autoFit") ? cat(dialog_text(app, "Auto-Fit"), " ", mixed)
                                                              : std::string(dialog_text(app, "Auto-Fit")));
  ImGui::Dummy(ImVec2(0, 4));
  dialog_heading(app, "Content Fitting");
  fitting_row(app, f, dialog_field_mixed(dialog, "fitting"));
  align_from_row(app, f, dialog_field_mixed(dialog, "align"));
  dialog_heading(app, "Crop Amount");
  if (!begin_dialog_grid("crop_amount_fields", 4)) return;
  for (auto [label, key] : {std::pair{"Top:", "cropTop"}, std::pair{"Left:", "cropLeft"},
                            std::pair{"Bottom:", "cropBottom"}, std::pair{"Right:", "cropRight"}}) {
    objdlg_cell_label(app, label);
    dialog_field_text_edit(f, key, 80, dialog_field_mixed(dialog, key) ? std::string_view(mixed) : "");
  }
  end_dialog_grid();
}

void polygon_settings_body(UiApp& app, OpenDialog& dialog) {
  json::Value& f = dialog.values;
  if (!begin_dialog_grid("polygon_fields", 2)) return;
  objdlg_text_cell(app, f, "Number of Sides:", "sides", 60);
  objdlg_text_cell(app, f, "Star Inset:", "starInset", 60);
  ImGui::SameLine();
  ui::label("%");
  end_dialog_grid();
}

void ruby_row(const UiApp& app, json::Value& f) {
  dialog_label(app, "Ruby:");
  ImGui::SameLine();
  dialog_field_text_edit(f, "text", 200);
}

void ruby_body(UiApp& app, OpenDialog& dialog) {
  ruby_row(app, dialog.values);
  objdlg_hint(app, "Set over the selected text; empty removes it.", 11);
}

void go_to_page_row(const UiApp& app, json::Value& f) {
  dialog_label(app, "Page");
  ImGui::SameLine();
  dialog_field_text_edit(f, "page", 80);
}

void go_to_page_body(UiApp& app, OpenDialog& dialog) { go_to_page_row(app, dialog.values); }

void insert_table_body(UiApp& app, OpenDialog& dialog) {
  json::Value& f = dialog.values;
  dialog_heading(app, "Table Dimensions");
  if (!begin_dialog_grid("table_dimension_fields", 4)) return;
  objdlg_text_cell(app, f, "Body Rows", "bodyRows", 60);
  objdlg_text_cell(app, f, "Columns", "columns", 60);
  objdlg_text_cell(app, f, "Header Rows", "headerRows", 60);
  objdlg_text_cell(app, f, "Footer Rows", "footerRows", 60);
  end_dialog_grid();
}

void text_frame_options_body(UiApp& app, OpenDialog& dialog) {
  json::Value& f = dialog.values;
  if (selection_lacks_text_frame(app)) objdlg_hint(app, kNoTextFrameSelected, 11);
  if (!begin_dialog_grid("text_frame_fields", 2)) return;
  // An option the frames differ in shows as mixed until it is filled.
  const std::string mixed(dialog_text(app, kMixedFieldHint));
  for (auto [label, key] : {std::pair{"Number of columns", "columns"}, std::pair{"Gutter", "gutter"},
                            std::pair{"Inset spacing", "inset"}}) {
    objdlg_cell_label(app, label);
    dialog_field_text_edit(f, key, 80, dialog_field_mixed(dialog, key) ? std::string_view(mixed) : "");
  }
  objdlg_cell_label(app, "Vertical justification");
  const std::string current = dialog_field_text(f, "verticalJustification");
  std::string_view face = dialog_field_mixed(dialog, "verticalJustification")
                              ? std::string_view(kMixedFieldHint)
                              : std::string_view(current);
  for (const DialogListEntry& c : vertical_justification_entries())
    if (c.value == current) face = c.label;
  objdlg_combo(app, f, "verticalJustification", face, vertical_justification_entries(), 120);
  end_dialog_grid();
}

}  // namespace pm
