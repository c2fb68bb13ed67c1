#pragma once
// The Liquid Layout panel: the liquid rule of the page in view, the
// selected object's liquid settings on object-based pages, the page's
// liquid guides, and a new alternate layout at another page size.

#include <string>

#include "doc/spread.h"

namespace pm {

struct UiApp;

// A guide's check-box label: "Horizontal at 144.0".
std::string liquid_guide_label(const Guide& guide);

void show_liquid_panel(UiApp& app);

}  // namespace pm
