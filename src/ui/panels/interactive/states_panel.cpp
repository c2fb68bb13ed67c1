#include "ui/panels/interactive/states_panel.h"

#include <imgui.h>

#include "engine/engine.h"
#include "engine/runner.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/panels/panel_common.h"

namespace pm {

void show_states_panel(UiApp& app) {
  const bool selected = interactive::has_selected_items(app);
  json::Array states;
  std::uint64_t active = 0;
  if (CommandResult r = run_command(app.engine, "states.list", json::Object{}); r && r->is_object()) {
    if (const json::Value* list = r->find("states"); list && list->is_array()) states = list->as_array();
    active = interactive::index_member(*r, "active").value_or(0);
    // A whole number given as a fraction is no index.
    if (const json::Value* a = r->find("active"); a && !a->is_integer()) active = 0;
  }
  if (!states.empty()) {
    for (std::size_t i = 0; i < states.size(); ++i) {
      ImGui::PushID(int(i));
      const VerbatimTexts verbatim;
      const std::string name = states[i].is_string() ? states[i].as_string() : std::string();
      if (ui::selectable(name + "##state", i == active).clicked)
        (void)run_ui_command(app, "states.show",
                             interactive::panel_args({{"index", json::Value(std::uint64_t(i))}}));
      ImGui::PopID();
    }
    ImGui::Separator();
    if (ui::small_button("Release to Objects").clicked)
      (void)run_ui_command(app, "states.release", json::Object{});
    return;
  }
  interactive::hint_label("Select two or more objects (or a group) to make a multi-state object.", 11);
  if (!selected) ImGui::BeginDisabled();
  if (ui::button("Convert Selection to Multi-State Object").clicked) {
    CommandResult r = run_ui_command(app, "states.create", json::Object{});
    if (!r) set_status_message(app, "Object States: " + fmt_command_error(r.error()));
  }
  if (!selected) ImGui::EndDisabled();
}

}  // namespace pm
