#include "app/settings/ui_file.h"

#include "app/settings/color_settings_json.h"
#include "app/settings/settings_json.h"
#include "app/settings/workspaces_json.h"
#include "ui/state/ui_state_defaults.h"

namespace pm {

Result<UiState> read_ui_state(std::string_view bytes) {
  return settings::read_settings(bytes, default_ui_state());
}

std::string write_ui_state(const UiState& state) {
  std::string out;
  settings::write_settings(out, state, default_ui_state());
  return out;
}

}  // namespace pm
