#pragma once
// What the selection looks like on the canvas: text-editing feedback (table
// cells, note and cell text bars, inverse video, frame outlines and the
// blinking caret), the outlines and boxes of the selected items, their
// ports with overset and thread marks, the resize handles or the anchors of
// the path tools, and the thread lines.

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "compose/compose_cache.h"
#include "compose/composed.h"
#include "doc/edit/selection.h"
#include "ui/canvas/overlays/inverse_selection.h"
#include "ui/canvas/overlays/overlay_common.h"

namespace pm::overlay {

struct SelectionOverlayInputs {
  const Selection& selection;
  std::string_view tool;  // the current tool's id
  ComposeCache& compose;
  double input_time = 0;  // the toolkit's input time, seconds: the caret blinks by it
  // Inverse video of selected story text; without it the range shows no highlight.
  InverseSelectionContext* inverse = nullptr;
};

struct SelectionOverlayResult {
  // The caret frame's screen box with a text selection, else the union of
  // the selected items' screen boxes; none when nothing was drawn.
  std::optional<ImVec4> selection_rect;
  // A caret was found: the caller asks for a repaint when it blinks.
  bool repaint_for_caret = false;
  // The caret's screen box, shown or not; none when it is off screen.
  std::optional<ImVec4> caret_rect;
};

// Paints the selection of one document over the canvas. The caller passes
// nothing when there is no active document.
SelectionOverlayResult paint_selection_overlay(ImDrawList& list, const Document& doc,
                                               std::span<const SpreadPlacement> placements,
                                               const OverlayView& view, const SelectionOverlayInputs& in);

// Where a thread line leaves (out) or enters (in) a text frame, in layout
// points; none for an item that does not exist.
std::optional<Point> thread_port_point(const Document& doc, std::span<const SpreadPlacement> placements,
                                       Id frame, bool out_side);

// Whether the tool shows path anchors instead of resize handles.
bool is_path_tool(std::string_view tool);

// The anchors and handles of the selected items' paths.
void paint_path_anchors(ImDrawList& list, const Document& doc, std::span<const SpreadPlacement> placements,
                        const OverlayView& view, const std::vector<Id>& items);

// The x of a text offset in a composed line (carets and bar ends).
double offset_x_in_line(const ComposedLine& line, std::uint64_t offset);
// The part of [start, end) a line takes, by the line rule; none when it
// takes no part.
std::optional<std::pair<std::uint64_t, std::uint64_t>> line_share(const ComposedLine& line,
                                                                  std::uint64_t start, std::uint64_t end);
// The bar's ends on a line that takes part, by the bar-end rule.
std::pair<double, double> bar_ends(const ComposedLine& line, std::uint64_t s, std::uint64_t e,
                                   std::uint64_t end);
// Whether the caret shows at this input time.
bool caret_visible(double input_time);
// Seconds from this input time to the caret's next change.
double seconds_to_caret_change(double input_time);

}  // namespace pm::overlay
