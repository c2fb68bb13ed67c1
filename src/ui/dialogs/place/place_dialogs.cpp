#include "ui/dialogs/place/place_dialogs.h"

#include <imgui.h>

#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

#include "base/strings.h"
#include "doc/document.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/i18n/translate.h"
#include "ui/lib/fonts.h"
#include "ui/lib/toolkit.h"

namespace pm {

namespace {

const DialogChoice kPdfCrops[] = {
    {"crop", "Crop"}, {"trim", "Trim"}, {"bleed", "Bleed"}, {"art", "Art"}, {"media", "Media"}};

const DialogChoice kConflictChoices[] = {{"useExisting", "Use Document Style Definition"},
                                         {"redefine", "Redefine Document Style"},
                                         {"autoRename", "Auto Rename"}};

// A label at `size` points in the interface's regular face.
void plc_sized_label(std::string_view text, float size) {
  ImGuiContext* ctx = ImGui::GetCurrentContext();
  ui::ResolvedFont font = ui::resolve_font(*ctx, "proportional", size);
  const bool pushed = font.atlas_font != nullptr && font.atlas_font->IsLoaded();
  if (pushed) {
    ImGui::PushFont(font.atlas_font);
    ImGui::SetWindowFontScale(font.scale);
  }
  const VerbatimTexts verbatim;  // a path is never translated
  ui::label_wrapped(text);
  if (pushed) {
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PopFont();
  }
}

std::string plc_shortest(double x) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x);
  return ec == std::errc() ? std::string(buf, end) : std::string("1");
}

std::vector<std::string> plc_strings(const json::Value& fields, std::string_view key) {
  std::vector<std::string> out;
  const json::Value* v = fields.is_object() ? fields.find(key) : nullptr;
  if (v && v->is_array())
    for (const json::Value& e : v->as_array())
      if (e.is_string()) out.push_back(e.as_string());
  return out;
}

std::vector<std::string> plc_paragraph_style_names(const UiApp& app) {
  std::vector<std::string> names;
  if (const DocSlot* slot = app.engine.active_slot())
    for (const ParagraphStyle& s : slot->document->styles->paragraph) names.push_back(s.name);
  return names;
}

}  // namespace

std::string pdf_page_label(const UiApp& app, const json::Value& fields) {
  std::optional<double> pages = dialog_field_number(fields, "pages");
  const std::string count = pages && std::isfinite(*pages) ? plc_shortest(*pages) : std::string("1");
  std::string label(dialog_text(app, "Page (1\u2013{count}):"));
  if (const std::size_t at = label.find("{count}"); at != std::string::npos) label.replace(at, 7, count);
  return label;
}

std::string_view pdf_crop_label(std::string_view value) {
  for (const DialogChoice& c : kPdfCrops)
    if (c.value == value) return c.label;
  return "Crop";
}

std::string import_conflicts_line(const json::Value& fields) {
  const std::vector<std::string> names = plc_strings(fields, "conflicts");
  if (names.empty()) return "No conflicts";
  std::string joined;
  for (const std::string& n : names) joined += cat(joined.empty() ? "" : ", ", n);
  return cat(names.size(), " conflict(s): ", joined);
}

void pdf_page_row(const UiApp& app, json::Value& fields) {
  {
    const VerbatimTexts verbatim;
    ui::label(pdf_page_label(app, fields));
  }
  ImGui::SameLine();
  dialog_field_text_edit(fields, "page", 60);
}

void pdf_crop_row(const UiApp& app, json::Value& fields) {
  dialog_label(app, "Crop to:");
  ImGui::SameLine();
  const std::string current = dialog_field_text(fields, "crop");
  const std::string face(dialog_text(app, pdf_crop_label(current)));
  ImGui::SetNextItemWidth(120);
  if (ImGui::BeginCombo("##pdf_crop", face.c_str())) {
    const VerbatimTexts verbatim;
    for (const DialogChoice& c : kPdfCrops)
      if (ui::selectable(cat(dialog_text(app, c.label), "##", c.value), c.value == current).clicked)
        set_dialog_field(fields, "crop", json::Value(c.value));
    ImGui::EndCombo();
  }
}

void place_pdf_body(UiApp& app, OpenDialog& dialog) {
  plc_sized_label(dialog_field_text(dialog.values, "path"), 11);
  pdf_page_row(app, dialog.values);
  pdf_crop_row(app, dialog.values);
}

void style_conflict_choices(const UiApp& app, json::Value& fields) {
  const std::string current = dialog_field_text(fields, "styleConflicts");
  const VerbatimTexts verbatim;
  bool first = true;
  for (const DialogChoice& c : kConflictChoices) {
    if (!first) ImGui::SameLine();
    first = false;
    if (ui::radio_button(cat(dialog_text(app, c.label), "##", c.value), c.value == current).clicked)
      set_dialog_field(fields, "styleConflicts", json::Value(c.value));
  }
}

void style_mapping_list(const UiApp& app, json::Value& fields) {
  const std::vector<std::string> incoming = plc_strings(fields, "styles");
  const std::vector<std::string> ours = plc_paragraph_style_names(app);
  if (!ImGui::BeginChild("##style_mapping", ImVec2(0, 180), false)) {
    ImGui::EndChild();
    return;
  }
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(4, 2));
  if (ImGui::BeginTable("style_mapping_rows", 2, ImGuiTableFlags_SizingFixedFit)) {
    json::Value map = fields.is_object() && fields.find("map") && fields.find("map")->is_object()
                          ? *fields.find("map")
                          : json::Value(json::Object{});
    bool changed = false;
    std::size_t row = 0;
    for (const std::string& name : incoming) {
      ImGui::TableNextColumn();
      {
        const VerbatimTexts verbatim;  // style names as they are
        ui::label(name);
      }
      ImGui::TableNextColumn();
      const json::Value* chosen = map.find(name);
      const std::string current = chosen && chosen->is_string() ? chosen->as_string() : std::string();
      ImGui::SetNextItemWidth(200);
      if (ImGui::BeginCombo(cat("##map", row).c_str(), current.c_str())) {
        const VerbatimTexts verbatim;  // style names as they are
        std::size_t i = 0;
        for (const std::string& o : ours)
          if (ui::selectable(cat(o, "##ours", i++), o == current).clicked) {
            map.as_object().insert_or_assign(name, json::Value(o));
            changed = true;
          }
        ImGui::EndCombo();
      }
      ++row;
    }
    ImGui::EndTable();
    if (changed) set_dialog_field(fields, "map", std::move(map));
  }
  ImGui::PopStyleVar();
  ImGui::EndChild();
}

void import_options_body(UiApp& app, OpenDialog& dialog) {
  json::Value& f = dialog.values;
  plc_sized_label(dialog_field_text(f, "path"), 10.5f);
  dialog_field_checkbox(f, "removeStyles",
                        dialog_text(app, "Remove Styles and Formatting from Text and Tables"));
  if (dialog_field_bool(f, "removeStyles")) return;
  dialog_heading(app, "Style Name Conflicts");
  {
    const std::string line = import_conflicts_line(f);
    const VerbatimTexts verbatim;
    ui::label(line == "No conflicts" ? dialog_text(app, line) : std::string_view(line));
  }
  style_conflict_choices(app, f);
  dialog_heading(app, "Style Mapping");
  style_mapping_list(app, f);
}

void layer_options_body(UiApp& app, OpenDialog& dialog) {
  json::Value& f = dialog.values;
  const json::Value* held = f.is_object() ? f.find("layers") : nullptr;
  json::Array layers = held && held->is_array() ? held->as_array() : json::Array{};
  if (layers.empty()) dialog_label(app, "This PDF has no layers.");
  std::size_t i = 0;
  for (json::Value& layer : layers) {
    const json::Value* name = layer.is_object() ? layer.find("name") : nullptr;
    const json::Value* visible = layer.is_object() ? layer.find("visible") : nullptr;
    bool on = !visible || !visible->is_bool() || visible->as_bool();
    const VerbatimTexts verbatim;  // layer names as the PDF gives them
    if (ui::checkbox(cat(name && name->is_string() ? name->as_string() : std::string(), "##layer", i++), &on)
            .changed) {
      if (!layer.is_object()) layer = json::Object{};
      layer.as_object().insert_or_assign("visible", json::Value(on));
    }
  }
  set_dialog_field(f, "layers", json::Value(std::move(layers)));
}

}  // namespace pm
