#include "app/settings/ui_file.h"

#include "app/settings/color_settings_json.h"
#include "app/settings/settings_json.h"
#include "app/settings/workspaces_json.h"
#include "ui/state/ui_state_defaults.h"

namespace pm {

namespace {

// Before text.insert needed `special` to keep a page number from the text it
// is given, the example script that numbers the pages asked for one so; a
// file written then holds the line as it was.
constexpr std::string_view kPageNumberLineBefore = R"(text.insert {"text": "\ue000", "raw": true})";
constexpr std::string_view kPageNumberLine =
    R"(text.insert {"text": "\ue000", "raw": true, "special": true})";

void keep_page_number_lines(UiState& state) {
  for (auto& [name, text] : state.scripts)
    for (std::size_t at = text.find(kPageNumberLineBefore); at != std::string::npos;
         at = text.find(kPageNumberLineBefore, at + kPageNumberLine.size()))
      if (at + kPageNumberLineBefore.size() == text.size() || text[at + kPageNumberLineBefore.size()] == '\n')
        text.replace(at, kPageNumberLineBefore.size(), kPageNumberLine);
}

}  // namespace

Result<UiState> read_ui_state(std::string_view bytes) {
  auto state = settings::read_settings(bytes, default_ui_state());
  if (state) keep_page_number_lines(*state);
  return state;
}

std::string write_ui_state(const UiState& state) {
  std::string out;
  settings::write_settings(out, state, default_ui_state());
  return out;
}

std::vector<std::string> ui_state_keys() { return settings::record_keys<UiState>(); }

}  // namespace pm
