#pragma once
// Helpers every panel shares besides the selection summary (in
// ui/shared/control_strip.h): the preflight error count and the document's
// measurement unit.
// They only read the engine.

#include <imgui.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/json/value.h"
#include "base/shared.h"
#include "engine/preflight.h"
#include "geom/units.h"
#include "ui/shared/control_strip.h"

namespace pm {

struct Document;
struct UiApp;

// When checks over a whole document (the preflight) are due again: at once
// the first time and for another document; for a new snapshot of the same
// document only once it has not changed for `kPreflightQuiet` seconds, for
// each check composes every story to its end, and under the keys a book
// changes with every one. Until then the findings before stand, and
// `repaint_after` asks for the frame that is due.
inline constexpr double kPreflightQuiet = 0.4;
struct PreflightSchedule {
  Shared<Document> checked;  // the snapshot the findings are of (held: an address can come back)
  std::uint64_t slot = 0;    // its slot's uid
  Shared<Document> seen;     // the latest snapshot asked about, since `seen_at`
  double seen_at = 0;
  // Whether the findings stand for snapshot `doc` of slot `uid` at `now`
  // (seconds); when not, check it and call `checked_now`.
  bool stands(std::uint64_t uid, const Shared<Document>& doc, double now,
              const std::function<void(double)>& repaint_after);
  void checked_now(std::uint64_t uid, Shared<Document> doc) {
    checked = std::move(doc);
    slot = uid;
  }
};

// The number of preflight errors ("error" issues at 150 pixels per inch) of
// the active document; 0 without one. Counted again as PreflightSchedule
// says (`now` in seconds), on a thread of its own over the snapshot: until
// it answers (and wakes the window) the count before stands, 0 for a
// document not counted yet.
std::uint64_t preflight_error_count(UiApp& app, double now = 0,
                                    const std::function<void(double)>& repaint_after = {});
// The findings those counts are of (the Preflight panel's list), kept as
// the count is: the last ones stand until the thread answers for the new
// snapshot; null for a document not checked yet, or without one.
std::shared_ptr<const std::vector<PreflightIssue>> preflight_findings(
    UiApp& app, double now = 0, const std::function<void(double)>& repaint_after = {});
// How many counts that thread has made in this process, for tests.
std::uint64_t preflight_counts_made();
// Brings the Preflight panel forward: its findings are the status line's
// count, made on the count's thread.
void open_preflight_panel(UiApp& app);
// Stops that thread and waits for it (the count under way ends first), so
// that no count reads the engine's fonts once they go: at quit. A later
// count starts a new thread.
void stop_preflight_count();
// How many of those threads were joined in this process, for tests.
std::uint64_t preflight_count_threads_joined();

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
