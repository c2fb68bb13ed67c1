#pragma once
// "ui.json": the interface state in the settings-file form.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "ui/state/ui_state.h"

namespace pm {

// The whole file's text; a missing key takes its value from
// default_ui_state(), and the members that are never stored take theirs.
Result<UiState> read_ui_state(std::string_view bytes);
// The file's text: every stored member in order, two-space indentation, no
// line feed after the closing brace.
std::string write_ui_state(const UiState& state);
// The keys the file keeps its values under (the record mapping's).
std::vector<std::string> ui_state_keys();

}  // namespace pm
