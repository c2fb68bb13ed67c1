#pragma once
// Queries and context switches for the snapper tests.

#include <optional>
#include <span>

#include "doc/edit/doc_items.h"
#include "tool_fixtures.h"
#include "tools/snap/snap.h"

namespace pm::test {

// Which snapping switches a test turns on; everything else is off.
struct SnapSwitches {
  bool guides = false;
  bool grid = false;
  bool show_guides = true;
  bool smart = false;
  bool edges = true;
  bool centers = true;
  bool dimensions = true;
  bool spacing = true;
};

inline ToolContext snap_context(ToolWorld& world, SnapSwitches s, double zone = 4) {
  ToolContext ctx = world.ctx();
  ctx.snap.snap_zone = zone;
  ctx.snap.snap_to_guides = s.guides;
  ctx.snap.snap_to_document_grid = s.grid;
  ctx.snap.show_guides = s.show_guides;
  ctx.snap.smart_guides = s.smart;
  ctx.snap.align_edges = s.edges;
  ctx.snap.align_centers = s.centers;
  ctx.snap.smart_dimensions = s.dimensions;
  ctx.snap.smart_spacing = s.spacing;
  return ctx;
}

inline SnapQuery rect_query(Rect rect, SnapEdges x, SnapEdges y, SnapMode mode = SnapMode::Move,
                            std::span<const Id> ids = {}, std::size_t spread = 0) {
  SnapQuery q;
  q.spread = SpreadRef{SpreadList::Doc, spread};
  q.rect = rect;
  q.x_edges = x;
  q.y_edges = y;
  q.mode = mode;
  q.ids = ids;
  q.label_point = {rect.x1, rect.y1};
  return q;
}

inline constexpr SnapEdges kNoEdges{};
inline constexpr SnapEdges kAllEdges{true, true, true};
inline constexpr SnapEdges kStartEdge{true, false, false};
inline constexpr SnapEdges kEndEdge{false, false, true};

inline Page& page_mut(Document& doc, std::size_t spread, std::size_t page) {
  return spread_make_mut(doc.spreads[spread]).pages[page];
}

}  // namespace pm::test
