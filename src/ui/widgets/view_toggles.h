#pragma once
// The two groups of three view-aid buttons of the document section: the
// grids and rulers, and the guides. Each button shows its flag as selected
// and flips it on a click; what a flip means (a direct write or an action)
// is the caller's.

#include <string_view>

namespace pm {

// Called after each button with its icon name (the caller may note where
// the button was drawn).
using ViewToggleNote = void (*)(std::string_view icon);

// "Show Document Grid", "Show Baseline Grid", "Show Rulers".
void grid_toggles_ui(bool french, bool& document_grid, bool& baseline_grid, bool& rulers,
                     ViewToggleNote note = nullptr);
// "Smart Guides", "Lock Guides", "Show Guides".
void guide_toggles_ui(bool french, bool& smart_guides, bool& guides_locked, bool& guides_shown,
                      ViewToggleNote note = nullptr);

}  // namespace pm
