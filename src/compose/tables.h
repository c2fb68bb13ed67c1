#pragma once
// Tables in composed text. A table stands in its story as a paragraph
// holding only the table anchor; the composer hands that paragraph to
// compose_table, which fits the columns into the text column, composes
// every cell's text as a small story of its own, sizes the rows and places
// them down the column, continuing in the next column or frame (with the
// header and footer rows repeated) when they do not fit. Each piece standing
// in one column is a TablePlacement of its frame, plus an anchor line that
// makes the table one line of three bytes for carets and selections.
//
// The queries at the end find the cell under a point and the caret inside
// a cell; they only read composed records, from any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "compose/chain.h"
#include "compose/composed.h"
#include "compose/flow_state.h"
#include "doc/story.h"

namespace pm {

struct Document;
struct ParaProps;
class FontCatalogue;

// The stroke of one cell edge (0 top, 1 left, 2 bottom, 3 right): the
// table's border on an outer edge the cell does not override, else the
// cell's own.
CellStroke cell_edge_stroke(const Cell& cell, const Table& table, int edge, bool outer);
// Appends the segment unless the stroke would not show (weight 0 or less,
// colour "[None]").
void push_stroke_segment(std::vector<StrokeSegment>& segments, double x0, double y0, double x1, double y1,
                         const CellStroke& stroke);

// The table paragraph `paragraph` of the story anchors; none for a text
// paragraph or one naming a table the story does not hold.
const Table* paragraph_table(const Story& story, std::uint64_t paragraph);
// Byte offset of the table anchor in text [start, end); `start` without one.
std::uint64_t table_anchor_offset(std::string_view text, std::uint64_t start, std::uint64_t end);

// Where a table goes and what it reads: the table's paragraph and its
// anchor, the frame chain with each frame's column rectangles, and the
// composition being filled.
struct TableSetting {
  const Document* doc = nullptr;
  const Table* table = nullptr;
  std::uint64_t anchorOffset = 0;  // of the table anchor marker in the story text
  std::uint64_t paragraph = 0;
  const ParaProps* para = nullptr;  // of the anchor paragraph
  std::span<const FrameSlot> slots;
  std::span<const std::vector<Rect>> columns;  // per slot, in flow order
  const ComposeOptions* options = nullptr;
  FontCatalogue* catalogue = nullptr;
  ComposeNested compose = nullptr;  // for the cell texts
};

// Lays the table out from the flow's position, advancing the flow. True
// when the whole table was placed; false when it was not (no frame left, no
// rows or columns, a row block that fits no empty column, frames running
// out between parts): the parts already placed in earlier columns stay.
bool compose_table(const TableSetting& setting, FlowState& flow, std::vector<ComposedFrame>& frames);

struct TableCellHit {
  Id table = 0;
  std::uint64_t row = 0;
  std::uint64_t column = 0;
  std::uint64_t offset = 0;  // in the cell's text
  friend bool operator==(const TableCellHit&, const TableCellHit&) = default;
};
// The cell under a point of a frame; cell rectangles are half open, so a
// shared edge belongs to the cell right of or below it.
std::optional<TableCellHit> hit_test_table_cell(const ComposedStory& story, std::uint64_t frame, double x,
                                                double y);

// The caret inside a table cell being edited, in the coordinates of the
// anchoring story's frame.
struct CellCaret {
  std::uint64_t frame = 0;  // in the anchoring story's frames
  double x = 0;
  double baseline = 0;
  double ascent = 0;
  double descent = 0;
  friend bool operator==(const CellCaret&, const CellCaret&) = default;
};
// A cell placed more than once (a repeated header) prefers its placement
// that is not a repeat. None when no placement holds the cell.
std::optional<CellCaret> table_cell_caret(const ComposedStory& story, Id table, std::uint64_t row,
                                          std::uint64_t column, std::uint64_t offset);

}  // namespace pm
