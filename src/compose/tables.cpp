#include "compose/tables.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "compose/flow_state.h"
#include "compose/queries.h"
#include "compose/support.h"
#include "doc/edit/table_ops.h"
#include "doc/story_marks.h"
#include "doc/text/resolve.h"

namespace pm {

namespace {

constexpr double kBottomSlack = 0.01;  // a row may end this far below the column
constexpr double kSameEdge = 1e-6;     // coordinates this close count as one edge
constexpr double kCellTextDepth = 1'000'000;

enum Edge { kTop = 0, kLeft = 1, kBottom = 2, kRight = 3 };

// A cell's text, composed once per table and shared by every part.
struct CellText {
  Shared<ComposedStory> composition;
  Shared<Story> text;
  double height = 0;  // used height of the composition
};

struct PlacedRow {
  std::size_t row = 0;
  double y = 0;
  bool repeated = false;
};

double finite_or_zero(double v) { return std::isfinite(v) ? v : 0; }

class TableComposer {
 public:
  TableComposer(const TableSetting& s, FlowState& flow, std::vector<ComposedFrame>& frames)
      : s_(s), t_(*s.table), flow_(flow), frames_(frames), rows_(t_.rows.size()), cols_(t_.columns.size()) {}

  bool run();

 private:
  std::size_t column_count(std::uint64_t frame) const {
    return std::max<std::size_t>(s_.columns[frame].size(), 1);
  }
  Rect column_rect() const {
    const auto& cols = s_.columns[flow_.frame];
    if (cols.empty()) return s_.slots[flow_.frame].contentRect;
    return cols[std::min<std::size_t>(flow_.column, cols.size() - 1)];
  }
  // One past the last column of the cell at column c.
  std::size_t column_end(const Cell& cell, std::size_t c) const {
    return c + std::min<std::size_t>(std::max<std::uint32_t>(cell.colSpan, 1), cols_ - c);
  }
  const Cell* origin(std::size_t r, std::size_t c) const {
    const std::size_t slot = r * cols_ + c;
    if (slot >= t_.cells.size() || grid_[slot] != CellPos{r, c}) return nullptr;
    return &t_.cells[slot];
  }

  void fit_columns(const Rect& col);
  void compose_cells();
  void size_rows();
  void find_blocks();
  void place_rows(std::size_t from, std::size_t to, bool repeated) {
    for (std::size_t r = from; r < to; ++r) {
      placed_.push_back({r, y_, repeated});
      y_ += heights_[r];
    }
  }
  void emit_part(bool last);
  std::optional<std::string> cell_fill(const Cell& cell, std::size_t r, std::size_t c, float& tint) const;

  const TableSetting& s_;
  const Table& t_;
  FlowState& flow_;
  std::vector<ComposedFrame>& frames_;
  const std::size_t rows_;
  const std::size_t cols_;

  std::vector<double> offsets_;  // running x offsets of the scaled columns, cols_ + 1 values
  double left_ = 0;              // the table's left and right edges
  double right_ = 0;
  std::vector<CellPos> grid_;
  std::vector<CellText> texts_;  // per slot; empty for covered slots
  std::vector<double> heights_;
  std::vector<std::size_t> block_end_;
  std::size_t headers_ = 0;
  std::size_t first_footer_ = 0;
  double footer_height_ = 0;

  // The current part.
  std::vector<PlacedRow> placed_;
  double y_ = 0;
  bool first_part_ = true;
};

void TableComposer::fit_columns(const Rect& col) {
  const ParaProps& para = *s_.para;
  const double t = std::max(col.x1 - col.x0 - para.leftIndent - para.rightIndent, 1.0);
  double total = 0;
  for (const Column& c : t_.columns) total += c.width;
  const double scale = total > 0 && t < total ? t / total : 1;
  offsets_.assign(1, 0);
  for (const Column& c : t_.columns) offsets_.push_back(offsets_.back() + c.width * scale);
  const double free = t - offsets_.back();
  double shift = 0;
  if (para.align == Align::Center || para.align == Align::CenterJustified)
    shift = 0.5 * free;
  else if (para.align == Align::Right || para.align == Align::RightJustified)
    shift = free;
  left_ = col.x0 + para.leftIndent + std::max(shift, 0.0);
  right_ = left_ + offsets_.back();
}

void TableComposer::compose_cells() {
  // One plain one-column frame as deep as any cell could need.
  FrameSlot slot;
  slot.options = text_frame_options_default();
  const FrameSlot& start = s_.slots[flow_.frame];
  // Page-number and variable markers in a cell show the page the table
  // starts on (unless the options name a page for the whole story).
  slot.pageKey = start.pageKey;
  slot.pageLabel = start.pageLabel;
  slot.leftHandPage = start.leftHandPage;
  std::vector<FrameSlot> slots{slot};
  // A note's number leads the note, not each cell of a table inside it.
  ComposeOptions options = *s_.options;
  options.leadText.reset();

  texts_.assign(rows_ * cols_, {});
  for (std::size_t r = 0; r < rows_; ++r) {
    for (std::size_t c = 0; c < cols_; ++c) {
      const Cell* cell = origin(r, c);
      if (!cell) continue;
      const std::size_t end = column_end(*cell, c);
      const double width =
          std::max(offsets_[end] - offsets_[c] - cell->insets[kLeft] - cell->insets[kRight], 1.0);
      slots[0].contentRect = {0, 0, width, kCellTextDepth};
      ComposedStory composed;
      s_.compose(composed, *s_.doc, cell->text, slots, options, *s_.catalogue);
      CellText& out = texts_[r * cols_ + c];
      if (!composed.frames.empty() && !composed.frames[0].lines.empty())
        out.height = composed.frames[0].usedHeight;
      out.composition = share(std::move(composed));
      out.text = share(Story(cell->text));
    }
  }
}

void TableComposer::size_rows() {
  heights_.assign(rows_, 0);
  for (std::size_t r = 0; r < rows_; ++r) {
    const Row& row = t_.rows[r];
    if (row.mode == RowHeightMode::Exactly) {
      heights_[r] = std::max(finite_or_zero(row.height), 0.0);
      continue;
    }
    double h = row.height;
    for (std::size_t c = 0; c < cols_; ++c) {
      const Cell* cell = origin(r, c);
      if (!cell || cell->rowSpan >= 2) continue;
      const double need = texts_[r * cols_ + c].height + cell->insets[kTop] + cell->insets[kBottom];
      if (std::isnan(need)) continue;
      if (std::isnan(h) || need > h) h = need;
    }
    heights_[r] = std::max(finite_or_zero(h), 0.0);
  }
  // A cell over several rows grows the lowest of them that may grow.
  for (std::size_t r = 0; r < rows_; ++r) {
    for (std::size_t c = 0; c < cols_; ++c) {
      const Cell* cell = origin(r, c);
      if (!cell || cell->rowSpan <= 1) continue;
      const std::size_t end = std::min<std::size_t>(rows_, r + cell->rowSpan);
      double have = 0;
      for (std::size_t k = r; k < end; ++k) have += heights_[k];
      const double need = texts_[r * cols_ + c].height + cell->insets[kTop] + cell->insets[kBottom];
      if (!(have < need)) continue;
      for (std::size_t k = end; k-- > r;) {
        if (t_.rows[k].mode == RowHeightMode::AtLeast) {
          heights_[k] += need - have;
          break;
        }
      }
    }
  }
}

// The row blocks (rows a row span ties into one part), then the header and
// footer rows and the footers' height.
void TableComposer::find_blocks() {
  block_end_.assign(rows_, 0);
  for (std::size_t r = 0; r < rows_;) {
    std::size_t end = r + 1;
    for (std::size_t k = r; k < end; ++k)
      for (std::size_t c = 0; c < cols_; ++c)
        if (const Cell* cell = origin(k, c))
          end = std::max(end, std::min<std::size_t>(rows_, k + std::max<std::uint32_t>(cell->rowSpan, 1)));
    for (std::size_t k = r; k < end; ++k) block_end_[k] = end;
    r = end;
  }
  while (headers_ < rows_ && t_.rows[headers_].kind == RowKind::Header) ++headers_;
  std::size_t footers = 0;
  while (footers < rows_ - headers_ && t_.rows[rows_ - 1 - footers].kind == RowKind::Footer) ++footers;
  first_footer_ = rows_ - footers;
  for (std::size_t r = first_footer_; r < rows_; ++r) footer_height_ += heights_[r];
}

// (colour, tint) of a cell: its own fill, or for body cells without one the
// alternating row fills, else the alternating column fills.
std::optional<std::string> TableComposer::cell_fill(const Cell& cell, std::size_t r, std::size_t c,
                                                    float& tint) const {
  if (cell.fill != "[None]") {
    tint = cell.fillTint;
    return cell.fill;
  }
  if (r < headers_ || r >= first_footer_) return std::nullopt;
  // (colour, tint) of the index-th row or column after the skipped ones.
  const auto pick = [](const AltFills& alt, std::uint64_t index) -> std::pair<const std::string*, float> {
    const std::uint64_t period = std::max<std::uint64_t>(std::uint64_t{alt.first} + alt.next, 1);
    if ((index - alt.skipFirst) % period < alt.first) return {&alt.firstColor, alt.firstTint};
    return {&alt.nextColor, alt.nextTint};
  };
  const std::uint64_t body = r - headers_, body_rows = first_footer_ - headers_;
  std::pair<const std::string*, float> chosen{nullptr, 1.0f};
  if (const auto& alt = t_.options.altRows; alt && body >= alt->skipFirst && body + alt->skipLast < body_rows)
    chosen = pick(*alt, body);
  if (!chosen.first || *chosen.first == "[None]") {
    if (const auto& alt = t_.options.altCols; alt && alt->skipFirst <= c && c + alt->skipLast < cols_)
      chosen = pick(*alt, c);
  }
  if (!chosen.first || *chosen.first == "[None]") return std::nullopt;
  tint = chosen.second;
  return *chosen.first;
}

void TableComposer::emit_part(bool last) {
  ComposedFrame& frame = frames_[flow_.frame];
  const Rect col = column_rect();
  const double top = placed_.empty() ? y_ : placed_.front().y;
  const double bottom = y_;
  const bool rtl = t_.options.direction == TextDirection::RightToLeft;

  TablePlacement part;
  part.tableId = t_.id;
  part.anchorOffset = s_.anchorOffset;
  for (const PlacedRow& pr : placed_) {
    const std::size_t r = pr.row;
    for (std::size_t c = 0; c < cols_; ++c) {
      const Cell* cell = origin(r, c);
      if (!cell || !texts_[r * cols_ + c].composition) continue;
      const CellText& text = texts_[r * cols_ + c];
      const std::size_t c_end = column_end(*cell, c);
      const double x0 = rtl ? right_ - offsets_[c_end] : left_ + offsets_[c];
      const double x1 = rtl ? right_ - offsets_[c] : left_ + offsets_[c_end];
      const std::size_t r_last =
          r + std::min<std::size_t>(std::max<std::uint32_t>(cell->rowSpan, 1), rows_ - r) - 1;
      const double y0 = pr.y;
      double y1 = y0 + heights_[r];
      for (const PlacedRow& other : placed_)
        if (other.row == r_last) {
          y1 = other.y + heights_[r_last];
          break;
        }

      ComposedCell out;
      out.fill = cell_fill(*cell, r, c, out.fillTint);
      out.graphic = cell->graphic;
      out.composition = text.composition;
      out.text = text.text;
      out.row = r;
      out.column = c;
      out.cellRect = {x0, y0, x1, y1};
      out.contentRect = {x0 + cell->insets[kLeft], y0 + cell->insets[kTop], x1 - cell->insets[kRight],
                         y1 - cell->insets[kBottom]};
      const double free = out.contentRect.height() - text.height;
      double shift = 0;
      if (cell->vj == VerticalJustification::Bottom)
        shift = std::max(free, 0.0);
      else if (cell->vj == VerticalJustification::Center && free > 0)
        shift = free / 2;
      out.textOrigin = {out.contentRect.x0, out.contentRect.y0 + shift};
      if (free < -kBottomSlack && !text.composition->frames.empty()) {
        // Too tall for its row: keep the whole lines that fit.
        ComposedStory clipped = *text.composition;
        clipped.frames[0].lines = fitting_cell_lines(clipped.frames[0].lines, out.contentRect.height());
        out.composition = share(std::move(clipped));
        out.overflow = true;
      }
      out.repeated = pr.repeated;

      const bool outer_top = std::abs(y0 - top) < kSameEdge;
      push_stroke_segment(part.strokes, x0, y0, x1, y0, cell_edge_stroke(*cell, t_, kTop, outer_top));
      const bool outer_left = std::abs(x0 - left_) < kSameEdge;
      push_stroke_segment(part.strokes, x0, y0, x0, y1, cell_edge_stroke(*cell, t_, kLeft, outer_left));
      if (std::abs(y1 - bottom) < kSameEdge)
        push_stroke_segment(part.strokes, x0, y1, x1, y1, cell_edge_stroke(*cell, t_, kBottom, true));
      if (std::abs(x1 - right_) < kSameEdge)
        push_stroke_segment(part.strokes, x1, y0, x1, y1, cell_edge_stroke(*cell, t_, kRight, true));
      part.cells.push_back(std::move(out));
    }
  }

  ComposedLine anchor;
  anchor.baseline = bottom;
  anchor.leftX = col.x0;
  anchor.rightX = col.x1;
  anchor.ascent = bottom - top;
  anchor.leading = bottom - top;
  anchor.textStart = s_.anchorOffset;
  anchor.textEnd = s_.anchorOffset + 3;  // the marker's UTF-8 length
  anchor.paragraphIndex = s_.paragraph;
  anchor.endX = right_;
  anchor.column = static_cast<std::uint32_t>(flow_.column);
  anchor.firstLine = first_part_;
  anchor.endsHere = last;

  part.x0 = left_;
  part.y0 = top;
  part.x1 = right_;
  part.y1 = bottom;
  part.lineIndex = frame.lines.size();
  part.column = static_cast<std::uint32_t>(flow_.column);
  part.firstPart = first_part_;
  part.lastPart = last;
  frame.lines.push_back(std::move(anchor));
  frame.tables.push_back(std::move(part));
}

bool TableComposer::run() {
  if (flow_.frame >= s_.slots.size() || flow_.frame >= s_.columns.size() || rows_ == 0 || cols_ == 0)
    return false;
  // A damaged table without a cell for every slot is not laid out.
  if (t_.cells.size() / cols_ < rows_) return false;
  Rect col = column_rect();
  fit_columns(col);
  grid_ = table_cell_grid(t_);
  compose_cells();
  size_rows();
  find_blocks();

  const TableOptions& o = t_.options;
  y_ =
      flow_.hasContent ? flow_.lastBaseline + flow_.lastDescent + flow_.pendingSpace + o.spaceBefore : col.y0;
  bool at_top = !flow_.hasContent;
  std::size_t blocks = 0;
  place_rows(0, headers_, false);
  for (std::size_t u = headers_;;) {
    if (u >= first_footer_) {
      place_rows(first_footer_, rows_, false);
      emit_part(true);
      flow_.hasContent = true;
      flow_.lastBaseline = y_;
      flow_.lastDescent = 0;
      flow_.pendingSpace = o.spaceAfter;
      return true;
    }
    const std::size_t end = std::max(std::min(first_footer_, block_end_[u]), u + 1);
    double h = 0;
    for (std::size_t r = u; r < end; ++r) h += heights_[r];
    const double limit = col.y1 + kBottomSlack;
    const bool fits = y_ + h + footer_height_ <= limit;
    if (fits || (blocks == 0 && at_top)) {
      if (!fits && y_ + h > limit) return false;  // not even an empty column takes the block
      place_rows(u, end, false);
      ++blocks;
      u = end;
      continue;
    }

    // The block goes on in the next column.
    if (blocks > 0) {
      if (o.repeatFooter && first_footer_ < rows_) place_rows(first_footer_, rows_, true);
      emit_part(false);
      first_part_ = false;
    }
    ++flow_.column;
    if (flow_.column >= column_count(flow_.frame)) {
      ++flow_.frame;
      flow_.column = 0;
    }
    flow_.hasContent = false;
    flow_.pendingSpace = 0;
    if (flow_.frame >= s_.slots.size() || flow_.frame >= s_.columns.size()) return false;
    col = column_rect();
    placed_.clear();
    y_ = col.y0;
    blocks = 0;
    at_top = true;
    if (first_part_)
      place_rows(0, headers_, false);
    else if (o.repeatHeader && headers_ > 0)
      place_rows(0, headers_, true);
  }
}

}  // namespace

const Table* paragraph_table(const Story& story, std::uint64_t paragraph) {
  if (paragraph >= story.paras.size() || !story.paras[paragraph].table) return nullptr;
  const auto it = story.tables.find(*story.paras[paragraph].table);
  return it != story.tables.end() && it->second ? it->second.get() : nullptr;
}

std::uint64_t table_anchor_offset(std::string_view text, std::uint64_t start, std::uint64_t end) {
  end = std::min<std::uint64_t>(end, text.size());
  if (start >= end) return start;
  const std::string anchor = utf8::encode(kMarkTable);
  const std::size_t at = text.substr(start, end - start).find(anchor);
  return at == std::string_view::npos ? start : start + at;
}

CellStroke cell_edge_stroke(const Cell& cell, const Table& table, int edge, bool outer) {
  const auto e = static_cast<std::size_t>(std::clamp(edge, 0, 3));
  if (outer && !cell.borderOverrides[e]) return table.options.border;
  return cell.strokes[e];
}

void push_stroke_segment(std::vector<StrokeSegment>& segments, double x0, double y0, double x1, double y1,
                         const CellStroke& stroke) {
  if (!(stroke.weight > 0) || stroke.color == "[None]") return;
  segments.push_back({stroke.kind, stroke.color, stroke.weight, stroke.tint, x0, y0, x1, y1});
}

bool compose_table(const TableSetting& setting, FlowState& flow, std::vector<ComposedFrame>& frames) {
  return TableComposer(setting, flow, frames).run();
}

std::optional<TableCellHit> hit_test_table_cell(const ComposedStory& story, std::uint64_t frame, double x,
                                                double y) {
  if (frame >= story.frames.size()) return std::nullopt;
  const auto inside = [&](double x0, double y0, double x1, double y1) {
    return x0 <= x && x < x1 && y0 <= y && y < y1;
  };
  for (const TablePlacement& part : story.frames[frame].tables) {
    if (!inside(part.x0, part.y0, part.x1, part.y1)) continue;
    for (const ComposedCell& cell : part.cells) {
      const Rect& r = cell.cellRect;
      if (!inside(r.x0, r.y0, r.x1, r.y1)) continue;
      std::uint64_t offset = 0;
      if (cell.composition)
        offset = text_offset_at_point(*cell.composition, 0, x - cell.textOrigin.x, y - cell.textOrigin.y)
                     .value_or(0);
      return TableCellHit{part.tableId, cell.row, cell.column, offset};
    }
  }
  return std::nullopt;
}

std::optional<CellCaret> table_cell_caret(const ComposedStory& story, Id table, std::uint64_t row,
                                          std::uint64_t column, std::uint64_t offset) {
  // The first placement that is not a repeat, else the first repeat.
  const ComposedCell* chosen = nullptr;
  std::uint64_t chosen_frame = 0;
  for (std::size_t f = 0; f < story.frames.size() && !(chosen && !chosen->repeated); ++f) {
    for (const TablePlacement& part : story.frames[f].tables) {
      if (part.tableId != table) continue;
      const auto cell = std::find_if(part.cells.begin(), part.cells.end(), [&](const ComposedCell& c) {
        return c.row == row && c.column == column;
      });
      if (cell == part.cells.end() || (chosen && cell->repeated)) continue;
      chosen = &*cell;
      chosen_frame = f;
      if (!cell->repeated) break;
    }
  }
  if (!chosen) return std::nullopt;
  const Point origin = chosen->textOrigin;
  if (chosen->composition)
    if (const auto at = caret_position(*chosen->composition, offset))
      return CellCaret{chosen_frame, origin.x + at->x, origin.y + at->baseline, at->ascent, at->descent};
  return CellCaret{chosen_frame, origin.x, origin.y + 10, 9, 3};
}

}  // namespace pm
