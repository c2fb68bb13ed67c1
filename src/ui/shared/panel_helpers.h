#pragma once
// Helpers every panel shares besides the selection summary (in
// ui/shared/control_strip.h): the preflight error count and the document's
// measurement unit.
// They only read the engine; queries go through run_command so that a
// failing one never reaches the status line.

#include <imgui.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "base/json/value.h"
#include "geom/units.h"
#include "ui/shared/control_strip.h"

namespace pm {

struct UiApp;

// The number of preflight errors ("error" issues at 150 pixels per inch) of
// the active document; 0 without one. Counted once per document snapshot,
// and a new snapshot of the document counted last only once the document
// has not changed for `kPreflightCountQuiet` seconds (`now`, in seconds):
// until then the count before stays, and `repaint_after` asks for the
// frame that counts.
inline constexpr double kPreflightCountQuiet = 0.4;
std::uint64_t preflight_error_count(UiApp& app, double now = 0,
                                    const std::function<void(double)>& repaint_after = {});

// The active document's horizontal unit; picas without a document.
Unit active_horizontal_unit(const UiApp& app);

// The ten corners of a star about (cx, cy): outer radius r and inner
// 0.42 r alternating, the first straight above the centre, clockwise.
std::array<ImVec2, 10> star_vertices(float cx, float cy, float r);
// The favourite mark of the font menus: filled, the inner pentagon and the
// five tips, without outlines; otherwise a one-point outline (nothing in
// fully transparent black).
void paint_star(ImDrawList& painter, float cx, float cy, float r, bool filled, ImU32 color);

}  // namespace pm
