#include "ui/state/ui_state_defaults.h"

namespace pm {

UiState default_ui_state() { return UiState{}; }

}  // namespace pm
