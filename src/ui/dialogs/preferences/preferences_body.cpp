#include "ui/dialogs/preferences/preferences_body.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/strings.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/dialogs/preferences/preferences_dialog.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"

namespace pm {

namespace {

void prefb_gap() { ImGui::Dummy(ImVec2(0, 6)); }

void prefb_check(UiApp& app, OpenDialog& d, std::string_view key, std::string_view label) {
  dialog_field_checkbox(d.values, key, dialog_text(app, label));
}

bool prefb_has(const OpenDialog& d, std::string_view key) {
  return d.values.is_object() && d.values.find(key) != nullptr;
}

void prefb_row_label(UiApp& app, std::string_view label) {
  dialog_label(app, label);
  ImGui::SameLine();
}

// A slider over whole steps; stores the number when the user moved it.
void prefb_slider(OpenDialog& d, std::string_view key, double missing, int lo, int hi, int step,
                  const char* format) {
  int value = static_cast<int>(std::lround(preferences_number_shown(d.values, key, missing, lo, hi)));
  ImGui::SetNextItemWidth(200);
  const std::string id = cat("##slider.", key);
  if (ImGui::SliderInt(id.c_str(), &value, lo, hi, format, ImGuiSliderFlags_AlwaysClamp)) {
    value = std::clamp(lo + (value - lo + step / 2) / step * step, lo, hi);
    set_dialog_field(d.values, key, json::Value(static_cast<double>(value)));
  }
}

// A number dragged by 0.1 a pixel; `missing` is shown for a field that is
// not a finite number.
void prefb_drag(OpenDialog& d, std::string_view key, double missing, double lo, double hi,
                const char* format) {
  std::optional<double> n = dialog_field_number(d.values, key);
  double value = n && std::isfinite(*n) ? *n : missing;
  const bool bounded = lo < hi;
  if (bounded) value = std::clamp(value, lo, hi);
  ImGui::SetNextItemWidth(100);
  const std::string id = cat("##drag.", key);
  if (ImGui::DragScalar(id.c_str(), ImGuiDataType_Double, &value, 0.1f, bounded ? &lo : nullptr,
                        bounded ? &hi : nullptr, format, bounded ? ImGuiSliderFlags_AlwaysClamp : 0))
    set_dialog_field(d.values, key, json_number_or_null(value));
}

void prefb_editor(UiApp& app, OpenDialog& d, std::string_view label, std::string_view key, float height) {
  dialog_label(app, label);
  dialog_field_multiline_edit(d.values, key, 280, height);
}

}  // namespace

double preferences_number_shown(const json::Value& fields, std::string_view key, double missing, double lo,
                                double hi) {
  std::optional<double> n = dialog_field_number(fields, key);
  if (!n || std::isnan(*n)) return missing;
  return std::clamp(*n, lo, hi);
}

void preferences_body(std::string_view section, UiApp& app, OpenDialog& d) {
  if (section == "interface") {
    dialog_heading(app, "UI Scaling");
    prefb_row_label(app, "UI Size:");
    prefb_slider(d, "uiScale", 100, 50, 200, 5, "%d%%");
  } else if (section == "type") {
    dialog_heading(app, "Type Options");
    prefb_check(app, d, "typographersQuotes", "Use Typographer's Quotes");
    prefb_check(app, d, "showFontNamesInEnglish", "Show Font Names in English");
    prefb_gap();
    dialog_heading(app, "Smart Text Reflow");
    prefb_check(app, d, "smartTextReflow",
                "Add and remove pages as the primary text frame's story grows and shrinks");
  } else if (section == "advancedType") {
    preferences_section_groups(app, d, section);
  } else if (section == "composition") {
    dialog_heading(app, "Highlight");
    prefb_check(app, d, "highlightKeeps", "Keep Violations");
    prefb_check(app, d, "highlightHj", "H&J Violations");
    prefb_check(app, d, "highlightCustomTracking", "Custom Tracking/Kerning");
    prefb_check(app, d, "highlightSubstitutedFonts", "Substituted Fonts");
    if (prefb_has(d, "glyphFallback")) {
      prefb_gap();
      dialog_heading(app, "Missing Glyphs");
      prefb_check(app, d, "glyphFallback", "Draw Missing Glyphs from Fallback Fonts");
    }
  } else if (section == "units") {
    preferences_section_groups(app, d, section);
    prefb_gap();
    dialog_heading(app, "Keyboard Increments");
    prefb_row_label(app, "Cursor Key:");
    dialog_field_text_edit(d.values, "keyboardIncrement", 80);
  } else if (section == "grids") {
    preferences_section_groups(app, d, section);
    prefb_check(app, d, "grid.inBack", "Grids in Back");
  } else if (section == "guides") {
    preferences_section_groups(app, d, section);
    prefb_gap();
    prefb_check(app, d, "snap.alignEdges", "Align to Object Edges");
    prefb_check(app, d, "snap.alignCenters", "Align to Object Centers");
    prefb_check(app, d, "snap.dimensions", "Smart Dimensions");
    prefb_check(app, d, "snap.spacing", "Smart Spacing");
    prefb_row_label(app, "Snap to Zone");
    prefb_drag(d, "snap.zone", 4, 0, 0, "%.1f");
  } else if (section == "dictionary") {
    dialog_heading(app, "User Dictionary (this document)");
    prefb_editor(app, d, "Words, one per line:", "userWords", 170);
  } else if (section == "spelling") {
    dialog_heading(app, "Dynamic Spelling");
    prefb_check(app, d, "dynamicSpelling", "Enable Dynamic Spelling (underline misspelled words)");
  } else if (section == "autocorrect") {
    dialog_heading(app, "Options");
    prefb_check(app, d, "autocorrect", "Enable Autocorrect");
    prefb_gap();
    prefb_editor(app, d, "Misspelled word \u2192 Correction (one per line):", "autocorrectText", 150);
  } else if (section == "notes") {
    dialog_heading(app, "Options");
    prefb_check(app, d, "showNoteAnchors", "Show Note Anchors in Layout View");
  } else if (section == "trackChanges") {
    dialog_heading(app, "Show");
    prefb_check(app, d, "showAddedText", "Added Text (highlighted)");
  } else if (section == "storyEditor") {
    dialog_heading(app, "Text Display Options");
    prefb_row_label(app, "Font Size:");
    prefb_slider(d, "storyEditorSize", 14, 8, 36, 1, "%d pt");
  } else if (section == "display") {
    preferences_section_groups(app, d, section);
  } else if (section == "black") {
    preferences_section_groups(app, d, section);
    if (prefb_has(d, "overprintBlack")) {
      prefb_gap();
      dialog_heading(app, "[Black] Overprint");
      prefb_check(app, d, "overprintBlack", "Overprint [Black] Swatch at 100%");
    }
  } else if (section == "files") {
    dialog_heading(app, "Document Recovery Data");
    prefb_row_label(app, "Save recovery data every:");
    prefb_drag(d, "recoveryMinutes", 0.5, 0.1, 60, "%.1f min");
  } else {
    dialog_heading(app, "When Scaling");
    prefb_check(app, d, "scaleStrokes", "Include Stroke Weight");
    prefb_gap();
    dialog_heading(app, "Transform");
    prefb_check(app, d, "dimensionsIncludeStroke", "Dimensions Include Stroke Weight");
    prefb_check(app, d, "transformationsAreTotals", "Transformations are Totals");
    prefb_gap();
    dialog_heading(app, "Page Numbering");
    prefb_check(app, d, "absolutePageNumbers", "Absolute Numbering (instead of Section Numbering)");
  }
}

}  // namespace pm
