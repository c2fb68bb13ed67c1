#include <algorithm>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/story_marks.h"
#include "doc/text/story_ops.h"
#include "textimport/export/text_export.h"

namespace pm {

std::vector<std::pair<std::size_t, std::size_t>> deleted_run_ranges(const std::vector<CharRun>& runs) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  std::size_t offset = 0;
  for (const CharRun& run : runs) {
    const std::size_t end = offset + static_cast<std::size_t>(run.len);
    if (run.format.over.change == ChangeMark::Deleted) out.emplace_back(offset, end);
    offset = end;
  }
  return out;
}

std::vector<std::string> table_row_texts(const Table& table, std::size_t first, std::size_t end) {
  std::vector<std::string> out;
  const std::size_t columns = table.columns.size();
  for (std::size_t r = first; r < end; ++r) {
    std::string row;
    for (std::size_t c = 0; c < columns; ++c) {
      if (c > 0) row += '\t';
      const std::size_t index = r * columns + c;
      if (r < table.rows.size() && index < table.cells.size()) {
        std::string text = table.cells[index].text.text;
        std::replace(text.begin(), text.end(), '\n', ' ');
        row += text;
      }
    }
    out.push_back(std::move(row));
  }
  return out;
}

bool hidden_by_conditions(const Document& doc, const std::vector<std::string>& conditions) {
  if (conditions.empty() || doc.conditions.empty()) return false;
  return std::all_of(conditions.begin(), conditions.end(), [&](const std::string& name) {
    return std::any_of(doc.conditions.begin(), doc.conditions.end(),
                       [&](const Condition& c) { return c.name == name && !c.visible; });
  });
}

void note_notes_left_out(std::uint64_t notes, std::vector<std::string>* warnings) {
  if (warnings && notes > 0)
    warnings->push_back(cat("The markers and text of ", notes, " footnote(s) and endnote(s) were left out."));
}

std::string export_plain_text(const Story& story, std::vector<std::string>* warnings) {
  std::uint64_t notes = 0;
  const auto deleted = deleted_run_ranges(story.chars);
  std::string out;
  out.reserve(story.text.size() + 16);
  const auto ranges = story_paragraph_ranges(story);
  std::size_t next_deleted = 0;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (i > 0) out += "\r\n";
    const auto [start, end] = ranges[i];
    for (std::size_t p = start; p < end;) {
      const utf8::Decoded d = utf8::decode(story.text, p);
      const std::size_t at = p;
      p += d.size;
      while (next_deleted < deleted.size() && deleted[next_deleted].second <= at) ++next_deleted;
      if (next_deleted < deleted.size() && deleted[next_deleted].first <= at) continue;
      const char32_t c = d.cp;
      if (c == kMarkPageNumber || c == kMarkNextPageNumber || c == kMarkPreviousPageNumber) {
        out += '#';
      } else if (c == 0x2028) {
        out += '\n';
      } else if (c == kMarkTable) {
        if (i < story.paras.size() && story.paras[i].table)
          if (auto it = story.tables.find(*story.paras[i].table); it != story.tables.end()) {
            const Table& table = *it->second;
            const auto rows = table_row_texts(table, 0, table.rows.size());
            for (std::size_t r = 0; r < rows.size(); ++r) {
              if (r > 0) out += "\r\n";
              out += rows[r];
            }
          }
      } else if (c >= 0xE000 && c <= 0xE0FF) {
        if (c == kMarkFootnote || c == kMarkEndnote) ++notes;
      } else {
        out.append(story.text, at, d.size);
      }
    }
  }
  note_notes_left_out(notes, warnings);
  return out;
}

}  // namespace pm
