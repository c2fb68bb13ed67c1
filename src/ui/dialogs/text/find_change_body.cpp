#include "ui/dialogs/text/find_change_body.h"

#include <imgui.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "base/json/writer.h"
#include "base/strings.h"
#include "doc/document.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

void fc_status(json::Value& fields, std::string text) {
  set_dialog_field(fields, "status", json::Value(std::move(text)));
}

std::string fc_error_text(const CommandResult& r) { return fmt_command_error(r.error()); }

bool fc_mode_button(const UiApp& app, std::string_view label, bool selected) {
  const VerbatimTexts verbatim;
  return ui::selectable(cat(dialog_text(app, label), "##mode_", label), selected, ImVec2(70, 0)).clicked;
}

// A combo over "(none)" and the document's visible swatch names; the names
// are shown as they are.
void fc_swatch_combo(const UiApp& app, json::Value& fields, std::string_view key, std::string_view none_label,
                     const std::vector<std::string>& names) {
  const std::string current = dialog_field_text(fields, key);
  const std::string face = current.empty() ? std::string(dialog_text(app, none_label)) : current;
  ImGui::SetNextItemWidth(180);
  const std::string id = cat("##fc.", key);
  if (!ImGui::BeginCombo(id.c_str(), face.c_str())) return;
  const VerbatimTexts verbatim;
  if (ui::selectable(cat(dialog_text(app, none_label), "##none"), current.empty()).clicked)
    set_dialog_field(fields, key, json::Value(""));
  std::size_t i = 0;
  for (const std::string& n : names)
    if (ui::selectable(cat(n, "##sw", i++), n == current).clicked)
      set_dialog_field(fields, key, json::Value(n));
  ImGui::EndCombo();
}

std::vector<std::string> fc_swatch_names(const UiApp& app) {
  std::vector<std::string> names;
  const DocSlot* slot = app.engine.active_slot();
  if (!slot) return names;
  for (const Swatch& s : slot->document->swatches)
    if (!s.hidden) names.push_back(s.name);
  return names;
}

void fc_grid_label(const UiApp& app, std::string_view label) {
  dialog_grid_cell();
  dialog_label(app, label);
  dialog_grid_cell();
}

void fc_text_mode(UiApp& app, json::Value& f) {
  if (begin_dialog_grid("find_text_fields", 2)) {
    fc_grid_label(app, "Find what:");
    dialog_field_text_edit(f, "find", 260);
    fc_grid_label(app, "Change to:");
    dialog_field_text_edit(f, "change", 260);
    fc_grid_label(app, "Search:");
    static const DialogChoice kScopes[] = {
        {"document", "document"}, {"story", "story"}, {"selection", "selection"}};
    dialog_field_combo(app, f, "scope", kScopes);
    end_dialog_grid();
  }
  dialog_field_checkbox(f, "caseSensitive", dialog_text(app, "Case sensitive"));
  ImGui::SameLine();
  dialog_field_checkbox(f, "wholeWord", dialog_text(app, "Whole word"));
  {
    const VerbatimTexts verbatim;
    if (ui::button(cat(dialog_text(app, "Find Next"), "##fc_next")).clicked) find_next_clicked(app, f);
    ImGui::SameLine();
    if (ui::button(cat(dialog_text(app, "Change All"), "##fc_change")).clicked)
      find_change_all_clicked(app, f);
    ImGui::SameLine();
    if (ui::button(cat(dialog_text(app, "Count"), "##fc_count")).clicked) find_count_clicked(app, f);
  }
  // The result line keeps its room before the first result, so that the
  // buttons above it and below it stay where they are when it comes.
  const json::Value* status = f.is_object() ? f.find("status") : nullptr;
  const VerbatimTexts verbatim;
  // Only the two fixed results are translated; counts and errors stay as stored.
  const std::string text = status && status->is_string() ? status->as_string() : std::string(" ");
  const bool fixed = text == "Found" || text == "No matches";
  ui::label_colored(fixed ? dialog_text(app, text) : std::string_view(text),
                    widget_color(widget_palette(), palette_slot::text_muted));
}

void fc_object_mode(UiApp& app, json::Value& f) {
  const std::vector<std::string> names = fc_swatch_names(app);
  if (begin_dialog_grid("find_object_fields", 2)) {
    fc_grid_label(app, "Find fill:");
    fc_swatch_combo(app, f, "objFill", "(any)", names);
    fc_grid_label(app, "Change fill to:");
    fc_swatch_combo(app, f, "objChangeFill", "(unchanged)", names);
    fc_grid_label(app, "Kind:");
    static const DialogChoice kKinds[] = {{"", "(any)"},      {"text", "text"}, {"graphic", "graphic"},
                                          {"shape", "shape"}, {"line", "line"}, {"group", "group"}};
    dialog_field_combo(app, f, "objKind", kKinds, 180);
    end_dialog_grid();
  }
  {
    const VerbatimTexts verbatim;
    if (ui::button(cat(dialog_text(app, "Find All"), "##fc_findall")).clicked) find_objects_clicked(app, f);
    ImGui::SameLine();
    if (ui::button(cat(dialog_text(app, "Change All"), "##fc_changeobj")).clicked)
      find_change_objects_clicked(app, f);
  }
  const VerbatimTexts verbatim;
  ui::label(dialog_field_text(f, "status"));
}

}  // namespace

json::Value find_text_arguments(const json::Value& f) {
  json::Object args;
  args.insert_or_assign("find", dialog_field_text(f, "find"));
  args.insert_or_assign("change", dialog_field_text(f, "change"));
  args.insert_or_assign("grep", dialog_field_bool(f, "grep"));
  args.insert_or_assign("caseSensitive", dialog_field_bool(f, "caseSensitive"));
  args.insert_or_assign("wholeWord", dialog_field_bool(f, "wholeWord"));
  args.insert_or_assign("scope", dialog_field_text(f, "scope"));
  return json::Value(std::move(args));
}

json::Value find_object_criteria(const json::Value& f) {
  json::Object criteria;
  if (std::string fill = dialog_field_text(f, "objFill"); !fill.empty())
    criteria.insert_or_assign("fill", std::move(fill));
  if (std::string kind = dialog_field_text(f, "objKind"); !kind.empty())
    criteria.insert_or_assign("kind", std::move(kind));
  return json::Value(std::move(criteria));
}

void find_next_clicked(UiApp& app, json::Value& f) {
  const CommandResult r = run_ui_command(app, "find.next", find_text_arguments(f));
  fc_status(f, !r ? fc_error_text(r) : r->is_null() ? "No matches" : "Found");
}

void find_change_all_clicked(UiApp& app, json::Value& f) {
  const CommandResult r = run_ui_command(app, "find.change", find_text_arguments(f));
  if (!r) return fc_status(f, fc_error_text(r));
  const json::Value* count = r->is_object() ? r->find("count") : nullptr;
  std::string said = localize_format(app.french, "{} replacement(s) made",
                                     std::array{count ? json::to_compact(*count) : std::string("null")});
  // What the change text could not bring (characters kept for marks) is said.
  if (const std::string warnings = said_warnings(app, *r); !warnings.empty()) said += ". " + warnings;
  fc_status(f, said);
}

void find_count_clicked(UiApp& app, json::Value& f) {
  const CommandResult r = run_ui_command(app, "find.find", find_text_arguments(f));
  if (!r) return fc_status(f, fc_error_text(r));
  fc_status(f, localize_format(app.french, "{} match(es)",
                               std::array{std::to_string(r->is_array() ? r->as_array().size() : 0)}));
}

void find_objects_clicked(UiApp& app, json::Value& f) {
  const CommandResult r = run_ui_command(app, "find.objects", find_object_criteria(f));
  std::size_t n = 0;
  if (r && r->is_object())
    if (const json::Value* ids = r->find("ids"); ids && ids->is_array()) n = ids->as_array().size();
  fc_status(f, cat(n, " found"));
}

void find_change_objects_clicked(UiApp& app, json::Value& f) {
  const std::string fill = dialog_field_text(f, "objChangeFill");
  if (fill.empty()) return;  // "(unchanged)": there is nothing to change to
  json::Value args = find_object_criteria(f);
  json::Object change;
  change.insert_or_assign("fill", fill);
  args.as_object().insert_or_assign("change", json::Value(std::move(change)));
  const CommandResult r = run_ui_command(app, "find.changeObjects", std::move(args));
  std::uint64_t n = 0;
  if (r && r->is_object())
    if (const json::Value* changed = r->find("changed");
        changed && changed->is_integer() && changed->kind() != json::Kind::I64)
      n = changed->as_u64();
  fc_status(f, cat(n, " changed"));
}

void find_mode_row(const UiApp& app, json::Value& f) {
  const bool object = dialog_field_bool(f, "objectMode");
  const bool grep = dialog_field_bool(f, "grep");
  if (fc_mode_button(app, "Text", !object && !grep)) {
    set_dialog_field(f, "grep", json::Value(false));
    set_dialog_field(f, "objectMode", json::Value(false));
  }
  ImGui::SameLine();
  if (fc_mode_button(app, "GREP", !object && grep)) {
    set_dialog_field(f, "grep", json::Value(true));
    set_dialog_field(f, "objectMode", json::Value(false));
  }
  ImGui::SameLine();
  if (fc_mode_button(app, "Object", object)) set_dialog_field(f, "objectMode", json::Value(true));
}

void find_change_body(UiApp& app, OpenDialog& dialog) {
  json::Value& f = dialog.values;
  find_mode_row(app, f);
  if (dialog_field_bool(f, "objectMode"))
    fc_object_mode(app, f);
  else
    fc_text_mode(app, f);
}

}  // namespace pm
