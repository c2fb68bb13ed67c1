#pragma once
// The interface state of a fresh installation.

#include "ui/state/ui_state.h"

namespace pm {

// The state a new application object starts from, and what reading
// "ui.json" takes for every key the file lacks: the members' initialisers,
// the two example scripts (builtin_scripts) among them.
UiState default_ui_state();

}  // namespace pm
