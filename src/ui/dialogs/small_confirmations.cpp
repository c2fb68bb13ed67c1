#include "ui/dialogs/small_confirmations.h"

#include <imgui.h>

#include <utility>
#include <vector>

#include "base/json/writer.h"
#include "base/strings.h"
#include "doc/document.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"

namespace pm {

namespace {

const json::Value* smallc_member(const json::Value& v, std::string_view key) {
  return v.is_object() ? v.find(key) : nullptr;
}

CommandResult smallc_run_with(UiApp& app, std::string_view id, std::string_view key, json::Value value) {
  json::Object args;
  args.insert_or_assign(std::string(key), std::move(value));
  return run_ui_command(app, id, json::Value(std::move(args)));
}

constexpr std::string_view kEditionDialogs[] = {"kvToc",      "kvBleed",        "kvFolded",
                                                "kvTemplate", "kvImportImages", "kvBleedReport"};

}  // namespace

CommandResult apply_ruby(UiApp& app, const OpenDialog& dialog) {
  return smallc_run_with(app, "type.ruby", "text", dialog_field_text(dialog.values, "text"));
}

CommandResult apply_go_to_page(UiApp& app, const OpenDialog& dialog) {
  const json::Value* page = smallc_member(dialog.values, "page");
  const std::string text = !page               ? std::string("1")
                           : page->is_string() ? page->as_string()
                                               : json::to_compact(*page);
  std::optional<std::size_t> index;
  if (app.engine.active_slot()) index = page_index_from_label(app.engine, text);
  if (!index) {
    // The user asked for a page and nothing moved: say why where they look.
    std::string message = cat("no page \"", text, "\"");
    set_status_message(app, message);
    return Err(CommandError::msg(std::move(message)));
  }
  go_to_page(app, *index);
  return json::Value();
}

CommandResult apply_layer_options(UiApp& app, const OpenDialog& dialog) {
  // Confirmed as it opened, the picture keeps its layers as they are.
  if (dialog_untouched(dialog)) return json::Value();
  json::Array hidden;
  if (const json::Value* layers = smallc_member(dialog.values, "layers"); layers && layers->is_array())
    for (const json::Value& layer : layers->as_array()) {
      const json::Value* visible = smallc_member(layer, "visible");
      if (!visible || !visible->is_bool() || visible->as_bool()) continue;
      const json::Value* name = smallc_member(layer, "name");
      hidden.push_back(name ? *name : json::Value());
    }
  return smallc_run_with(app, "object.layerOptions", "hidden", json::Value(std::move(hidden)));
}

CommandResult apply_new_workspace(UiApp& app, const OpenDialog& dialog) {
  return smallc_run_with(app, "window.newWorkspace", "name", dialog_field_text(dialog.values, "name"));
}

// ---------------------------------------------------------------- Import Options

std::vector<std::string> imported_style_names(const json::Value& fields) {
  std::vector<std::string> out;
  if (const json::Value* styles = smallc_member(fields, "styles"); styles && styles->is_array())
    for (const json::Value& s : styles->as_array())
      if (s.is_string()) out.push_back(s.as_string());
  return out;
}

void style_mapping_list(std::string_view current, json::Value& fields, std::string_view imported,
                        std::span<const std::string> document_styles) {
  json::Value* mapping = nullptr;
  if (fields.is_object())
    if (auto it = fields.as_object().find("map"); it != fields.as_object().end() && it->second.is_object())
      mapping = &it->second;
  // A map that is not an object ignores clicks: it is sent as it is.
  if (ui::selectable(cat("(import)", "##imp_none"), current.empty()).clicked && mapping)
    if (auto it = mapping->as_object().find(imported); it != mapping->as_object().end())
      mapping->as_object().erase(it);
  for (std::size_t i = 0; i < document_styles.size(); ++i) {
    const VerbatimTexts verbatim;  // style names stay as they are
    if (ui::selectable(cat(document_styles[i], "##imp", i), document_styles[i] == current).clicked && mapping)
      mapping->as_object().insert_or_assign(std::string(imported), json::Value(document_styles[i]));
  }
}

void style_mapping_rows(std::span<const std::string> imported, json::Value& fields,
                        std::span<const std::string> document_styles) {
  for (const std::string& name : imported) {
    dialog_grid_cell();
    {
      const VerbatimTexts verbatim;
      ui::label(name);
    }
    std::string current;
    if (const json::Value* map = smallc_member(fields, "map"))
      if (const json::Value* to = smallc_member(*map, name); to && to->is_string()) current = to->as_string();
    dialog_grid_cell();
    ImGui::PushID("imp_map");
    ImGui::PushID(name.c_str());
    ImGui::SetNextItemWidth(170);
    const std::string face =
        current.empty() ? std::string(localize_text(french_interface(), "(import)")) : current;
    {
      const VerbatimTexts verbatim;
      if (ImGui::BeginCombo("##map", face.c_str())) {
        style_mapping_list(current, fields, name, document_styles);
        ImGui::EndCombo();
      }
    }
    ImGui::PopID();
    ImGui::PopID();
  }
}

CommandResult apply_import_options(UiApp& app, const OpenDialog& dialog) {
  const json::Value& f = dialog.values;
  json::Object args;
  args.insert_or_assign("path", dialog_field_text(f, "path"));
  const json::Value* remove = smallc_member(f, "removeStyles");
  args.insert_or_assign("removeStyles", remove && remove->is_bool() ? remove->as_bool() : false);
  args.insert_or_assign("styleConflicts", dialog_field_text(f, "styleConflicts"));
  const json::Value* map = smallc_member(f, "map");
  args.insert_or_assign("styleMap", map ? *map : json::Value(json::Object{}));
  return place_file(app, json::Value(std::move(args)));
}

// ---------------------------------------------------------- the edition's dialogs

bool is_edition_dialog(std::string_view id) {
  for (std::string_view e : kEditionDialogs)
    if (e == id) return true;
  return false;
}

bool edition_dialog_works(std::string_view id) { return edition_dialog_built(id); }

CommandResult apply_edition_dialog(UiApp& app, const OpenDialog& dialog) {
  if (auto done = apply_built_edition_dialog(app, dialog)) return std::move(*done);
  return json::Value();
}

}  // namespace pm
