#include "doc/edit/table_ops.h"

#include <algorithm>
#include <utility>

#include "doc/edit/story_ops_tables.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "doc/text/story_slice.h"

namespace pm {

namespace {

// The row operations work on a bare grid of cells; the column operations
// transpose it, run the row operation and transpose back. The grid holds the
// table's shared cells, so a cell is copied only when an operation changes
// it, not when it merely moves.
struct Grid {
  std::vector<Shared<Cell>> cells;
  std::size_t rows = 0;
  std::size_t cols = 0;

  Grid(const SharedValues<Cell>& table_cells, std::size_t r, std::size_t c) : rows(r), cols(c) {
    cells.reserve(table_cells.size());
    for (std::size_t i = 0; i < table_cells.size(); ++i) cells.push_back(table_cells.shared(i));
  }
  const Cell& get(std::size_t r, std::size_t c) const { return *cells[r * cols + c]; }
  Cell& at(std::size_t r, std::size_t c) { return make_mut(cells[r * cols + c]); }
};

// A merged cell: its top-left slot and its spans, cut at the grid's edge.
struct Merge {
  std::size_t r = 0;
  std::size_t c = 0;
  std::size_t rs = 1;
  std::size_t cs = 1;
};

// `cell_at(i)` reads slot i of `count`.
template <class CellAt>
std::vector<CellPos> cell_grid(std::size_t count, std::size_t rows, std::size_t cols, CellAt cell_at) {
  std::vector<CellPos> grid(rows * cols);
  for (std::size_t r = 0; r < rows; ++r)
    for (std::size_t c = 0; c < cols; ++c) grid[r * cols + c] = {r, c};
  if (count < rows * cols) return grid;
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < cols; ++c) {
      if (grid[r * cols + c] != CellPos{r, c}) continue;
      const Cell& cell = cell_at(r * cols + c);
      const std::size_t r_end = std::min<std::size_t>(rows, r + std::max<std::uint32_t>(cell.rowSpan, 1));
      const std::size_t c_end = std::min<std::size_t>(cols, c + std::max<std::uint32_t>(cell.colSpan, 1));
      for (std::size_t rr = r; rr < r_end; ++rr)
        for (std::size_t cc = c; cc < c_end; ++cc) grid[rr * cols + cc] = {r, c};
    }
  }
  return grid;
}

std::vector<CellPos> cell_grid(const Grid& g) {
  return cell_grid(g.cells.size(), g.rows, g.cols, [&](std::size_t i) -> const Cell& { return *g.cells[i]; });
}

// The cells that cover more than their own slot, in row-major order.
std::vector<Merge> list_merges(const Grid& g) {
  std::vector<Merge> out;
  const auto grid = cell_grid(g);
  for (std::size_t r = 0; r < g.rows; ++r) {
    for (std::size_t c = 0; c < g.cols; ++c) {
      if (grid[r * g.cols + c] != CellPos{r, c}) continue;
      Merge m{r, c, 1, 1};
      while (r + m.rs < g.rows && grid[(r + m.rs) * g.cols + c] == CellPos{r, c}) ++m.rs;
      while (c + m.cs < g.cols && grid[r * g.cols + c + m.cs] == CellPos{r, c}) ++m.cs;
      if (m.rs > 1 || m.cs > 1) out.push_back(m);
    }
  }
  return out;
}

// Every span back to 1 × 1, then the listed merges.
void write_merges(Grid& g, const std::vector<Merge>& merges) {
  // Spans are written only where they change, so that untouched cells stay shared.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spans(g.cells.size(), {1, 1});
  for (const Merge& m : merges) {
    if (m.rs == 0 || m.cs == 0 || m.r >= g.rows || m.c >= g.cols) continue;
    spans[m.r * g.cols + m.c] = {static_cast<std::uint32_t>(std::min(m.rs, g.rows - m.r)),
                                 static_cast<std::uint32_t>(std::min(m.cs, g.cols - m.c))};
  }
  for (std::size_t i = 0; i < g.cells.size(); ++i) {
    if (g.cells[i]->rowSpan == spans[i].first && g.cells[i]->colSpan == spans[i].second) continue;
    Cell& cell = make_mut(g.cells[i]);
    cell.rowSpan = spans[i].first;
    cell.colSpan = spans[i].second;
  }
}

void transpose(Grid& g) {
  std::vector<Shared<Cell>> out;
  out.reserve(g.cells.size());
  for (std::size_t c = 0; c < g.cols; ++c) {
    for (std::size_t r = 0; r < g.rows; ++r) {
      Shared<Cell> cell = std::move(g.cells[r * g.cols + c]);
      if (cell->rowSpan != cell->colSpan) {
        Cell& turned = make_mut(cell);
        std::swap(turned.rowSpan, turned.colSpan);
      }
      out.push_back(std::move(cell));
    }
  }
  g.cells = std::move(out);
  std::swap(g.rows, g.cols);
}

Grid take_grid(Table& table, bool columns) {
  Grid g{table.cells, table.rows.size(), table.columns.size()};
  table.cells.clear();  // the grid is then the only holder of cells no other table shares
  if (columns) transpose(g);
  return g;
}

void put_grid(Table& table, Grid g, bool columns) {
  if (columns) transpose(g);
  SharedValues<Cell> cells;
  cells.reserve(g.cells.size());
  for (Shared<Cell>& cell : g.cells) cells.push_back(std::move(cell));
  table.cells = std::move(cells);
}

// A default cell whose empty text keeps the formats of `cell`'s text.
Cell default_cell_like_text(const Cell& cell) {
  Cell out = default_cell();
  if (!cell.text.paras.empty()) {
    out.text.paras.mut()[0] = cell.text.paras[0];
    out.text.paras.mut()[0].table.reset();
  }
  if (!cell.text.chars.empty()) out.text.chars.mut()[0].format = cell.text.chars[0].format;
  return out;
}

// Inserts `count` rows of cells at `index` (at most the row count), each
// like the cells of row `tmpl`; merges crossing the index grow, later ones
// move down.
void grid_insert(Grid& g, std::size_t index, std::size_t count, std::size_t tmpl) {
  auto merges = list_merges(g);
  for (Merge& m : merges) {
    if (m.r < index && m.r + m.rs > index)
      m.rs += count;
    else if (m.r >= index)
      m.r += count;
  }
  std::vector<Shared<Cell>> fresh;
  fresh.reserve(count * g.cols);
  for (std::size_t k = 0; k < count; ++k)
    for (std::size_t c = 0; c < g.cols; ++c)
      fresh.push_back(share(g.rows > 0 ? cell_story_like(g.get(tmpl, c)) : default_cell()));
  g.cells.insert(g.cells.begin() + static_cast<std::ptrdiff_t>(index * g.cols),
                 std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
  g.rows += count;
  write_merges(g, merges);
}

// Removes rows [first, first + count), already clamped.
void grid_delete(Grid& g, std::size_t first, std::size_t count) {
  const std::size_t end = first + count;
  auto merges = list_merges(g);
  std::vector<Merge> kept;
  for (Merge m : merges) {
    const std::size_t last = m.r + m.rs;  // one past the merge's last row
    if (m.r >= first && m.r < end) {
      if (last <= end) continue;  // wholly removed
      // Starts inside, reaches below: the cell moves to the first row after.
      g.cells[end * g.cols + m.c] = g.cells[m.r * g.cols + m.c];
      m.rs = last - end;
      m.r = first;
    } else if (m.r < first) {
      if (last > first) m.rs -= std::min(last, end) - first;
    } else {
      m.r -= count;
    }
    kept.push_back(m);
  }
  g.cells.erase(g.cells.begin() + static_cast<std::ptrdiff_t>(first * g.cols),
                g.cells.begin() + static_cast<std::ptrdiff_t>(end * g.cols));
  g.rows -= count;
  write_merges(g, kept);
}

// Moves row `from` to index `to`, cells and all.
void grid_move(Grid& g, std::size_t from, std::size_t to) {
  auto first = g.cells.begin();
  auto at = [&](std::size_t r) { return first + static_cast<std::ptrdiff_t>(r * g.cols); };
  if (from < to)
    std::rotate(at(from), at(from + 1), at(to + 1));
  else
    std::rotate(at(to), at(from), at(from + 1));
}

// The split of the cell covering (r, c) across: a cell of one row gets a new
// row below it (already inserted at r + 1 by the caller when `inserted`);
// a taller cell gives its lower half to the cell below.
void grid_split(Grid& g, std::size_t r, std::size_t c, std::size_t rs, std::size_t cs, bool inserted) {
  auto merges = list_merges(g);
  if (inserted) {
    // Row r + 1 is new: everything in row r that does not belong to the
    // split cell spans both rows.
    const auto grid = cell_grid(g);
    std::vector<bool> grown(g.cols, false);
    for (Merge& m : merges) {
      if (m.r + m.rs - 1 != r) continue;  // its last row is not r
      if (m.c <= c && c < m.c + m.cs) continue;
      m.rs += 1;
      for (std::size_t j = m.c; j < m.c + m.cs; ++j) grown[j] = true;
    }
    for (std::size_t j = 0; j < g.cols; ++j) {
      if (grown[j] || (j >= c && j < c + cs)) continue;
      if (grid[r * g.cols + j] == CellPos{r, j}) merges.push_back({r, j, 2, 1});
    }
    if (cs > 1) merges.push_back({r + 1, c, 1, cs});
  } else {
    const std::size_t lower = rs / 2;
    for (Merge& m : merges)
      if (m.r == r && m.c == c) m.rs = rs - lower;
    merges.push_back({r + rs - lower, c, lower, cs});
  }
  write_merges(g, merges);
}

RowKind inserted_row_kind(const std::vector<Row>& rows, std::size_t index) {
  if (rows.empty()) return RowKind::Body;
  if (index == 0) return rows.front().kind == RowKind::Footer ? RowKind::Body : rows.front().kind;
  if (index >= rows.size()) return rows.back().kind == RowKind::Header ? RowKind::Body : rows.back().kind;
  return rows[index - 1].kind == rows[index].kind ? rows[index].kind : RowKind::Body;
}

// Appends `src`'s text to `dst` after a line feed, keeping the formats of
// its paragraphs and runs.
void append_cell_text(Story& dst, const Story& src) {
  const std::size_t old_paras = dst.paras.size();
  story_insert_text(dst, dst.text.size(), "\n");
  story_paste_slice(dst, dst.text.size(), src);
  for (std::size_t i = 0; i < src.paras.size() && old_paras + i < dst.paras.size(); ++i) {
    ParaFormat& p = dst.paras.mut()[old_paras + i];
    const auto table = p.table;
    p = src.paras[i];
    p.table = table;
  }
}

}  // namespace

TableOptions default_table_options() { return TableOptions{}; }

Table new_table(Id id, std::size_t body_rows, std::size_t columns, std::size_t header_rows,
                std::size_t footer_rows, double width) {
  Table t;
  t.id = id;
  body_rows = std::max<std::size_t>(body_rows, 1);
  columns = std::max<std::size_t>(columns, 1);
  auto add_rows = [&](std::size_t n, RowKind kind) {
    for (std::size_t i = 0; i < n; ++i) t.rows.push_back(Row{3.0, RowHeightMode::AtLeast, kind});
  };
  add_rows(header_rows, RowKind::Header);
  add_rows(body_rows, RowKind::Body);
  add_rows(footer_rows, RowKind::Footer);
  const double w = std::max(width / static_cast<double>(columns), 3.0);
  t.columns.assign(columns, Column{w});
  t.cells.reserve(t.rows.size() * columns);
  for (std::size_t i = 0; i < t.rows.size() * columns; ++i) t.cells.push_back(default_cell());
  t.options = default_table_options();
  return t;
}

Table table_from_cells(Id id, const std::vector<std::vector<std::string>>& rows, double width,
                       const ParaFormat& para, const CharFormat& chars) {
  std::size_t cols = 1;
  for (const auto& row : rows) cols = std::max(cols, row.size());
  Table t = new_table(id, rows.size(), cols, 0, 0, width);
  ParaFormat format = para;
  format.table.reset();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      Story& text = t.cells.mut()[r * cols + c].text;
      text.paras.mut()[0] = format;
      text.chars.mut()[0].format = chars;
      story_insert_formatted_text(text, 0, rows[r][c], chars);
    }
  }
  return t;
}

std::vector<CellPos> table_cell_grid(const Table& table) {
  return cell_grid(table.cells.size(), table.rows.size(), table.columns.size(),
                   [&](std::size_t i) -> const Cell& { return table.cells[i]; });
}

CellRange widen_range_over_merged_cells(const Table& table, CellRange range) {
  const std::size_t rows = table.rows.size();
  const std::size_t cols = table.columns.size();
  if (rows == 0 || cols == 0) return range;
  Grid g{table.cells, rows, cols};
  const auto merges = list_merges(g);
  for (bool changed = true; changed;) {
    changed = false;
    for (const Merge& m : merges) {
      const std::size_t mr1 = m.r + m.rs - 1;
      const std::size_t mc1 = m.c + m.cs - 1;
      const bool overlaps = m.r <= range.r1 && mr1 >= range.r0 && m.c <= range.c1 && mc1 >= range.c0;
      if (!overlaps) continue;
      const CellRange grown{std::min(range.r0, m.r), std::min(range.c0, m.c), std::max(range.r1, mr1),
                            std::max(range.c1, mc1)};
      if (grown != range) {
        range = grown;
        changed = true;
      }
    }
  }
  return range;
}

void insert_rows(Table& table, std::size_t index, std::size_t count) {
  if (count == 0) return;
  const std::size_t rows = table.rows.size();
  index = std::min(index, rows);
  const std::size_t tmpl = index < rows ? index : (rows > 0 ? rows - 1 : 0);
  Row row = rows > 0 ? table.rows[tmpl] : Row{};
  row.kind = inserted_row_kind(table.rows, index);
  Grid g = take_grid(table, false);
  grid_insert(g, index, count, tmpl);
  put_grid(table, std::move(g), false);
  table.rows.insert(table.rows.begin() + static_cast<std::ptrdiff_t>(index), count, row);
}

void insert_columns(Table& table, std::size_t index, std::size_t count, double width) {
  if (count == 0) return;
  const std::size_t cols = table.columns.size();
  index = std::min(index, cols);
  const std::size_t tmpl = index < cols ? index : (cols > 0 ? cols - 1 : 0);
  Grid g = take_grid(table, true);
  grid_insert(g, index, count, tmpl);
  put_grid(table, std::move(g), true);
  table.columns.insert(table.columns.begin() + static_cast<std::ptrdiff_t>(index), count, Column{width});
}

std::size_t delete_rows(Table& table, std::size_t first, std::size_t count) {
  const std::size_t rows = table.rows.size();
  if (rows == 0) return 0;
  first = std::min(first, rows);
  count = std::min({count, rows - first, rows - 1});
  if (count == 0) return 0;
  Grid g = take_grid(table, false);
  grid_delete(g, first, count);
  put_grid(table, std::move(g), false);
  table.rows.erase(table.rows.begin() + static_cast<std::ptrdiff_t>(first),
                   table.rows.begin() + static_cast<std::ptrdiff_t>(first + count));
  return count;
}

std::size_t delete_columns(Table& table, std::size_t first, std::size_t count) {
  const std::size_t cols = table.columns.size();
  if (cols == 0) return 0;
  first = std::min(first, cols);
  count = std::min({count, cols - first, cols - 1});
  if (count == 0) return 0;
  Grid g = take_grid(table, true);
  grid_delete(g, first, count);
  put_grid(table, std::move(g), true);
  table.columns.erase(table.columns.begin() + static_cast<std::ptrdiff_t>(first),
                      table.columns.begin() + static_cast<std::ptrdiff_t>(first + count));
  return count;
}

Result<void> move_rows(Table& table, std::size_t from, std::size_t to) {
  const std::size_t rows = table.rows.size();
  if (from >= rows || to >= rows) return Err("no such row");
  {
    Grid view{table.cells, rows, table.columns.size()};
    for (const Merge& m : list_merges(view))
      if (m.rs > 1) return Err("unmerge cells that span rows first");
  }
  if (from == to) return {};
  Grid g = take_grid(table, false);
  grid_move(g, from, to);
  put_grid(table, std::move(g), false);
  // The row's kind travels with it: a header row moved into the body stays
  // a header row, which composition sets as a body row until it leads the
  // table again.
  Row row = table.rows[from];
  table.rows.erase(table.rows.begin() + static_cast<std::ptrdiff_t>(from));
  table.rows.insert(table.rows.begin() + static_cast<std::ptrdiff_t>(to), row);
  return {};
}

Result<void> move_columns(Table& table, std::size_t from, std::size_t to) {
  const std::size_t cols = table.columns.size();
  if (from >= cols || to >= cols) return Err("no such column");
  {
    Grid view{table.cells, table.rows.size(), cols};
    for (const Merge& m : list_merges(view))
      if (m.cs > 1) return Err("unmerge cells that span columns first");
  }
  if (from == to) return {};
  Grid g = take_grid(table, true);
  grid_move(g, from, to);
  put_grid(table, std::move(g), true);
  Column column = table.columns[from];
  table.columns.erase(table.columns.begin() + static_cast<std::ptrdiff_t>(from));
  table.columns.insert(table.columns.begin() + static_cast<std::ptrdiff_t>(to), column);
  return {};
}

Result<void> merge_cells(Table& table, CellRange range) {
  const std::size_t rows = table.rows.size();
  const std::size_t cols = table.columns.size();
  if (range.r0 > range.r1) std::swap(range.r0, range.r1);
  if (range.c0 > range.c1) std::swap(range.c0, range.c1);
  if (range.r1 >= rows || range.c1 >= cols || table.cells.size() != rows * cols)
    return Err("cell range out of bounds");
  range = widen_range_over_merged_cells(table, range);
  if (range.r0 == range.r1 && range.c0 == range.c1) return {};

  Grid g = take_grid(table, false);
  const auto grid = cell_grid(g);
  std::vector<Merge> merges;
  for (const Merge& m : list_merges(g)) {
    const bool inside = m.r >= range.r0 && m.r <= range.r1 && m.c >= range.c0 && m.c <= range.c1;
    if (!inside) merges.push_back(m);
  }
  Cell& top_left = g.at(range.r0, range.c0);
  for (std::size_t r = range.r0; r <= range.r1; ++r) {
    for (std::size_t c = range.c0; c <= range.c1; ++c) {
      if ((r == range.r0 && c == range.c0) || grid[r * cols + c] != CellPos{r, c}) continue;
      Cell& other = g.at(r, c);
      Cell replacement = default_cell_like_text(other);
      Story text = std::move(other.text);
      other = std::move(replacement);
      if (text.text.empty()) continue;
      if (top_left.text.text.empty()) {
        text.id = top_left.text.id;
        top_left.text = std::move(text);
      } else {
        append_cell_text(top_left.text, text);
      }
    }
  }
  merges.push_back({range.r0, range.c0, range.r1 - range.r0 + 1, range.c1 - range.c0 + 1});
  write_merges(g, merges);
  put_grid(table, std::move(g), false);
  return {};
}

void unmerge_cells(Table& table, std::size_t row, std::size_t column) {
  const std::size_t rows = table.rows.size();
  const std::size_t cols = table.columns.size();
  if (row >= rows || column >= cols || table.cells.size() != rows * cols) return;
  const CellPos origin = table_cell_grid(table)[row * cols + column];
  Grid g = take_grid(table, false);
  auto merges = list_merges(g);
  std::erase_if(merges, [&](const Merge& m) { return m.r == origin.first && m.c == origin.second; });
  write_merges(g, merges);
  put_grid(table, std::move(g), false);
}

void split_cell(Table& table, std::size_t row, std::size_t column, bool horizontal) {
  const std::size_t rows = table.rows.size();
  const std::size_t cols = table.columns.size();
  if (row >= rows || column >= cols || table.cells.size() != rows * cols) return;
  const auto [r, c] = table_cell_grid(table)[row * cols + column];
  std::size_t rs = 1;
  std::size_t cs = 1;
  {
    Grid view{table.cells, rows, cols};
    for (const Merge& m : list_merges(view))
      if (m.r == r && m.c == c) rs = m.rs, cs = m.cs;
  }
  if (horizontal) {
    const bool insert = rs == 1;
    if (insert) {
      const double height = table.rows[r].height / 2;
      insert_rows(table, r + 1, 1);
      table.rows[r].height = height;
      table.rows[r + 1].height = height;
    }
    Grid g = take_grid(table, false);
    grid_split(g, r, c, rs, cs, insert);
    put_grid(table, std::move(g), false);
  } else {
    const bool insert = cs == 1;
    if (insert) {
      const double width = table.columns[c].width / 2;
      insert_columns(table, c + 1, 1, width);
      table.columns[c].width = width;
    }
    Grid g = take_grid(table, true);
    grid_split(g, c, r, cs, rs, insert);
    put_grid(table, std::move(g), true);
  }
}

void apply_cell_style(const CellStyle& style, Cell& cell) {
  if (style.fill) cell.fill = *style.fill;
  if (style.fillTint) cell.fillTint = *style.fillTint;
  if (style.insets) cell.insets = *style.insets;
  if (style.vj) cell.vj = *style.vj;
  if (style.stroke) cell.strokes.fill(*style.stroke);
  if (style.paragraphStyle) {
    for (ParaFormat& p : cell.text.paras.mut()) p.style = *style.paragraphStyle;
    cell.text.rev += 1;
  }
  cell.style = style.name == "[None]" ? std::string{} : style.name;
}

void apply_table_style(const TableStyle& style, Table& table, const std::vector<CellStyle>& cell_styles) {
  if (style.border) table.options.border = *style.border;
  if (style.altRows) table.options.altRows = *style.altRows;
  if (style.spaceBefore) table.options.spaceBefore = *style.spaceBefore;
  if (style.spaceAfter) table.options.spaceAfter = *style.spaceAfter;
  const std::size_t rows = table.rows.size();
  const std::size_t cols = table.columns.size();
  if (rows > 0 && cols > 0 && !cell_styles.empty()) {
    const bool ltr = table.options.direction == TextDirection::LeftToRight;
    const std::size_t lead = ltr ? 0 : cols - 1;
    const std::size_t trail = ltr ? cols - 1 : 0;
    for (std::size_t r = 0; r < rows; ++r) {
      for (std::size_t c = 0; c < cols; ++c) {
        const std::optional<std::string>* region = nullptr;
        switch (table.rows[r].kind) {
          case RowKind::Header:
            region = &style.header;
            break;
          case RowKind::Footer:
            region = &style.footer;
            break;
          case RowKind::Body:
            if (c == lead && style.leftColumn)
              region = &style.leftColumn;
            else if (c == trail && style.rightColumn)
              region = &style.rightColumn;
            else
              region = &style.body;
            break;
        }
        const std::size_t slot = r * cols + c;
        if (!region->has_value() || slot >= table.cells.size()) continue;
        const auto found = std::find_if(cell_styles.begin(), cell_styles.end(),
                                        [&](const CellStyle& s) { return s.name == **region; });
        if (found != cell_styles.end())
          table.cells.edit_at(slot, [&](Cell& cell) { apply_cell_style(*found, cell); });
      }
    }
  }
  table.style = style.name == "[Basic Table]" ? std::string{} : style.name;
}

}  // namespace pm
