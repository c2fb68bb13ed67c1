#pragma once
// The central area of a window without a document: the edition's header,
// four buttons to start working and the printable templates as cards.

#include <imgui.h>

namespace pm {

struct UiApp;

// Paints the frame's four-colour band between two corners.
using BrandBandPainter = void (*)(ImDrawList& list, ImVec2 min, ImVec2 max);

// Fills the current window's content region.
void draw_welcome_screen(UiApp& app, BrandBandPainter band);
// The row of the four buttons.
void welcome_buttons(UiApp& app);
// Everything below the header.
void welcome_body(UiApp& app);

}  // namespace pm
