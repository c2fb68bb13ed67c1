#pragma once
// "window.json": where the window was and how large, so that the next start
// opens it there. Kept apart from "ui.json", whose keys are fixed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/lib/gl_window.h"

namespace pm {

// None for a text that is no JSON object with whole numbers "x", "y",
// "width" and "height" (the sizes above 0) and, when present, a boolean
// "maximized".
std::optional<ui::WindowPlace> read_window_place(std::string_view bytes);
std::string write_window_place(const ui::WindowPlace& place);
// The keys the file keeps its values under: those its writer writes.
std::vector<std::string> window_place_keys();

}  // namespace pm
