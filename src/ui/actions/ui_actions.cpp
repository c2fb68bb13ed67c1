#include "ui/actions/action_support.h"
#include "ui/app_state.h"

namespace pm {

std::optional<CommandResult> run_ui_action(UiApp& app, std::string_view id, const json::Value& args) {
  // Ids are compared exactly: "View.zoomIn" is not an action and goes on
  // to the engine, which does not know it either.
  for (auto* family : {actions::run_file_action, actions::run_dialog_action, actions::run_view_action,
                       actions::run_window_action, actions::run_setting_action})
    if (actions::Answer answer = family(app, id, args)) return answer;
  return std::nullopt;
}

}  // namespace pm
