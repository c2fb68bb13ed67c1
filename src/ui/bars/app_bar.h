#pragma once
// The two ends of the application bar along the top of the window. At the
// left, the Home cluster: the edition's logo, the Home button, the menu bar;
// at the right, from the edge inwards: the search box, the workspace button
// with its menu, and the brand mark. Also the body every open menu of the
// menu bar shows.

#include <imgui.h>

#include <cstddef>
#include <functional>
#include <optional>

namespace pm {

struct UiApp;

// The edition's artwork, which the application supplies. Without it the
// logo's square and the brand mark stay empty.
struct BrandArt {
  // The logo `h` points high, its left edge at x, centred on cy.
  std::function<void(ImDrawList&, float x, float cy, float h)> paint_logo;
  // The small logo, tinted; answers its width, or none when it could not be
  // drawn.
  std::function<std::optional<float>(ImDrawList&, float x, float cy, float h, ImU32 tint)> paint_icon;
};

// What the bar hands its right end.
struct AppBarEndInputs {
  ImU32 box_fill = IM_COL32(10, 15, 17, 255);
  ImU32 box_outline = IM_COL32(52, 62, 66, 255);
  ImU32 search_icon = IM_COL32(208, 210, 204, 255);
  ImU32 placeholder = IM_COL32(154, 163, 165, 255);
  ImU32 workspace_label = IM_COL32(233, 231, 224, 255);
  ImU32 brand = IM_COL32(255, 255, 255, 255);
  bool light_brand_name = false;  // the name in #E9E7E0 instead of `brand`
  float* left_edge = nullptr;     // receives the left end of what was drawn
};

// The edition's name at `size` points: "Kestrova" in semibold, a gap of
// 0.3 × size, "Dive Ridider".
float brand_name_width(float size);
void paint_brand_name(ImDrawList& list, float x, float cy, float size, ImU32 color, ImU32 second_color);

// Draws the right end of the bar, right to left from the right edge of the
// current layout, centred in the height it offers.
void show_app_bar_end(UiApp& app, const AppBarEndInputs& inputs, const BrandArt& art);

// Draws the Home cluster and then, in the rest of the bar, its right end.
// `right_edge` receives the x after the menu bar. `menu_bar` draws the menu
// bar (skipped while it is hidden).
void show_app_bar_home_cluster(UiApp& app, float& right_edge, const AppBarEndInputs& end_inputs,
                               const BrandArt& art, const std::function<void(UiApp&)>& menu_bar);

// The body of an open menu, at least 240 points wide: `show_entries` draws
// the menu's entries and answers how many it left out as hidden; when some
// were and hidden entries are not shown anyway, a "Show All Menu Items"
// button follows, which turns showing them on.
void show_menu_body(UiApp& app, bool french, const std::function<std::size_t()>& show_entries);

}  // namespace pm
