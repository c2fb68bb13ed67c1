#include "doc/edit/story_ops_tables.h"

#include <algorithm>

#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"

namespace pm {

Table clone_table(const Table& table) { return table; }

Cell default_cell() {
  Cell cell;
  cell.text = story_new(0);
  return cell;
}

CellStroke cell_stroke_default() {
  CellStroke s;
  s.weight = 0;
  return s;
}

Cell cell_story_like(const Cell& cell) {
  Cell out = cell;
  out.rowSpan = 1;
  out.colSpan = 1;
  out.text = story_new(0);
  if (!cell.text.paras.empty()) {
    out.text.paras.mut()[0] = cell.text.paras[0];
    out.text.paras.mut()[0].table.reset();
  }
  if (!cell.text.chars.empty()) out.text.chars.mut()[0].format = cell.text.chars[0].format;
  return out;
}

Cell cell_with_text(std::string_view text, const ParaFormat& format) {
  Cell cell = default_cell();
  cell.text = story_new_with_text(0, text, format);
  return cell;
}

std::size_t story_insert_table(Story& story, std::uint64_t offset, Table table) {
  const std::size_t p = story_round_offset(story, offset);
  const std::string_view text = story.text;
  const std::size_t h = count_lf(text, p);
  const std::size_t line_start = p == 0 ? 0
                                 : text.rfind('\n', p - 1) == std::string_view::npos
                                     ? 0
                                     : text.rfind('\n', p - 1) + 1;
  const bool lead = line_start < p;
  std::string insert;
  if (lead) insert += '\n';
  insert += marker_text(kMarkTable);
  if (p == text.size() || text[p] != '\n') insert += '\n';

  const Id id = table.id;
  story.tables.insert_or_assign(id, share(std::move(table)));
  story_insert_formatted_text(story, p, insert, story_format_at(story, p));
  const std::size_t anchor_para = h + (lead ? 1 : 0);
  if (anchor_para < story.paras.size()) story.paras.mut()[anchor_para].table = id;
  story_fix_table_paragraphs(story);
  story.rev += 1;
  return p + (lead ? 1 : 0);
}

Table* story_table_mut(Story& story, Id table) {
  auto it = story.tables.find(table);
  if (it == story.tables.end()) return nullptr;
  story.rev += 1;
  return &make_mut(it->second);
}

std::optional<std::size_t> story_table_anchor_offset(const Story& story, Id table) {
  const auto ranges = story_paragraph_ranges(story);
  const std::string anchor = marker_text(kMarkTable);
  for (std::size_t i = 0; i < story.paras.size(); ++i) {
    if (story.paras[i].table != table) continue;
    if (i >= ranges.size()) return std::nullopt;
    const auto [a, b] = ranges[i];
    const std::size_t at = std::string_view(story.text).substr(a, b - a).find(anchor);
    if (at == std::string_view::npos) return std::nullopt;
    return a + at;
  }
  return std::nullopt;
}

std::optional<Id> story_table_at(const Story& story, std::uint64_t offset) {
  const std::size_t p = count_lf(story.text, story_round_offset(story, offset));
  if (p >= story.paras.size()) return std::nullopt;
  return story.paras[p].table;
}

std::string table_plain_text(const Table& table) {
  std::string out;
  const std::size_t rows = table.rows.size(), cols = table.columns.size();
  for (std::size_t r = 0; r < rows; ++r) {
    if (r > 0) out += '\n';
    for (std::size_t c = 0; c < cols; ++c) {
      if (c > 0) out += '\t';
      const std::size_t index = r * cols + c;
      if (index >= table.cells.size()) continue;
      for (char ch : table.cells[index].text.text) out += ch == '\n' ? ' ' : ch;
    }
  }
  return out;
}

std::vector<Cell> inserted_row_cells(const Table& table, std::size_t source_row, std::size_t first_column,
                                     std::size_t end_column) {
  std::vector<Cell> out;
  const std::size_t rows = table.rows.size(), cols = table.columns.size();
  for (std::size_t c = first_column; c < end_column; ++c) {
    const std::size_t index = source_row * cols + c;
    if (source_row < rows && c < cols && index < table.cells.size())
      out.push_back(cell_story_like(table.cells[index]));
    else
      out.push_back(default_cell());
  }
  return out;
}

}  // namespace pm
