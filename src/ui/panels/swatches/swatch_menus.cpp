#include "ui/panels/swatches/swatch_menus.h"

#include <imgui.h>

#include "doc/document.h"
#include "engine/runner.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/json_helpers.h"
#include "ui/widgets/panel_rows.h"

namespace pm {

namespace {

json::Value one_name_list(std::string_view name) { return json::Array{json::Value(std::string(name))}; }

// A menu entry that runs one command; the toolkit closes the menu on the
// click, whatever the command answers.
void swatch_menu_entry(UiApp& app, std::string_view label, std::string_view id, json::Value args) {
  if (ui::menu_item(label).clicked) (void)run_ui_command(app, id, std::move(args));
}

// Group names are the user's: shown as they are.
void swatch_menu_entry_verbatim(UiApp& app, const std::string& label, std::string_view id, json::Value args) {
  const VerbatimTexts verbatim;
  swatch_menu_entry(app, label, id, std::move(args));
}

}  // namespace

InkList ink_list_from_json(const json::Value& answer) {
  InkList out;
  if (!answer.is_object()) return out;
  if (const json::Value* all = answer.find("allToProcess"); all && all->is_bool())
    out.all_to_process = all->as_bool();
  const json::Value* inks = answer.find("inks");
  if (!inks || !inks->is_array()) return out;
  for (const json::Value& ink : inks->as_array()) {
    InkListRow row;
    if (ink.is_object()) {
      if (const json::Value* n = ink.find("name"); n && n->is_string()) row.name = n->as_string();
      if (const json::Value* p = ink.find("process"); p && p->is_bool()) row.process = p->as_bool();
    }
    out.inks.push_back(std::move(row));
  }
  return out;
}

void swatches_panel_menu(UiApp& app) {
  if (ui::begin_menu("Ink Manager")) {
    ink_manager_menu(app);
    ui::end_menu();
  }
  swatch_menu_entry(app, "New Color Group", "swatch.newColorGroup", json::Object{});
  swatch_menu_entry(app, "Load Swatches…", "app.loadSwatches", json::Object{});
  swatch_menu_entry(app, "Save Swatches for Exchange…", "app.saveSwatches", json::Object{});
}

void ink_manager_menu(UiApp& app) {
  const CommandResult answer = run_command(app.engine, "ink.list", json::Object{});
  if (!answer) return;
  InkList list = ink_list_from_json(*answer);
  bool all = list.all_to_process;
  if (ui::checkbox("All Spots to Process", &all).changed)
    (void)run_ui_command(app, "ink.options", json_object_of({{"allToProcess", json::Value(all)}}));
  ImGui::Separator();
  if (list.inks.empty()) {
    ui::label("No spot inks");
    return;
  }
  const PanelCommandRunner runner = [&app](std::string_view id, json::Value args) {
    (void)run_ui_command(app, id, std::move(args));
  };
  for (std::size_t i = 0; i < list.inks.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    spot_ink_row_ui(!list.all_to_process, list.inks[i].name, list.inks[i].process, runner);
    ImGui::PopID();
  }
}

void swatch_context_menu(UiApp& app, const Swatch& swatch, const Document& doc) {
  swatch_menu_entry(app, "Apply to Stroke", "object.stroke",
                    json_object_of({{"swatch", json::Value(swatch.name)}}));
  if (swatch.locked) return;
  if (ui::begin_menu("Move to Color Group")) {
    move_swatch_to_group_menu(app, swatch.name, doc);
    ui::end_menu();
  }
  swatch_menu_entry(app, "New Color Group with Swatch", "swatch.newColorGroup",
                    json_object_of({{"swatches", one_name_list(swatch.name)}}));
  ImGui::Separator();
  swatch_menu_entry(app, "Delete Swatch", "swatch.delete",
                    json_object_of({{"name", json::Value(swatch.name)}}));
}

void move_swatch_to_group_menu(UiApp& app, std::string_view swatch, const Document& doc) {
  swatch_menu_entry(app, "(Top Level)", "swatch.moveToGroup",
                    json_object_of({{"swatches", one_name_list(swatch)}, {"group", json::Value(nullptr)}}));
  for (std::size_t i = 0; i < doc.colorGroups.size(); ++i) {
    const std::string& group = doc.colorGroups[i].name;
    ImGui::PushID(static_cast<int>(i));
    swatch_menu_entry_verbatim(
        app, group, "swatch.moveToGroup",
        json_object_of({{"swatches", one_name_list(swatch)}, {"group", json::Value(group)}}));
    ImGui::PopID();
  }
}

void color_group_context_menu(UiApp& app, const ColorGroup& group) {
  swatch_menu_entry(app, "Ungroup Color Group", "swatch.ungroupColorGroup",
                    json_object_of({{"name", json::Value(group.name)}}));
}

}  // namespace pm
