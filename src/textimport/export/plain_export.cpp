#include <algorithm>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/story_marks.h"
#include "doc/text/outside_text.h"
#include "doc/text/paragraph_bound.h"
#include "doc/text/story_ops.h"
#include "doc/text/variable_values.h"
#include "doc/text/xref_format.h"
#include "textimport/export/text_export.h"

namespace pm {

namespace {

// Whether the run is left out as the page would: text deleted in a tracked
// change, or under conditions that are all hidden.
bool run_hidden(const Document& doc, const CharAttrs& a) {
  return a.change == ChangeMark::Deleted || (a.conditions && hidden_by_conditions(doc, *a.conditions));
}

// The longest line of `text` as a reader of plain text splits it: at a
// carriage return, a line feed, or the two together.
std::uint64_t longest_line_bytes(std::string_view text) {
  std::uint64_t longest = 0;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    longest = std::max<std::uint64_t>(longest, end - start);
    start = end + 1;
  }
  return longest;
}

}  // namespace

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

std::vector<std::string> table_row_texts(const Table& table, std::size_t first, std::size_t end,
                                         const std::function<std::string(const Story&)>& cell_text) {
  std::vector<std::string> out;
  const std::size_t columns = table.columns.size();
  for (std::size_t r = first; r < end; ++r) {
    std::string row;
    for (std::size_t c = 0; c < columns; ++c) {
      if (c > 0) row += '\t';
      const std::size_t index = r * columns + c;
      if (r < table.rows.size() && index < table.cells.size()) {
        std::string text = cell_text(table.cells[index].text);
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

StoryMarkTexts::StoryMarkTexts(const Document& doc, const Story& story) : doc_(doc), story_(story) {
  const std::string marker = utf8::encode(kMarkXref);
  for (std::size_t at = story.text.find(marker); at != std::string::npos;
       at = story.text.find(marker, at + 1))
    xrefs_.push_back(at);
}

std::string StoryMarkTexts::variable(char32_t marker) const {
  return text_variable_shown(doc_, marker - kMarkFirstVariable);
}

std::string StoryMarkTexts::text(StoryKind kind, char32_t marker, std::size_t offset) const {
  switch (kind) {
    case StoryKind::PageNumber:
    case StoryKind::NextPageNumber:
    case StoryKind::PreviousPageNumber:
      return "#";
    case StoryKind::RightIndentTab:
      return "\t";
    case StoryKind::Variable:
      return variable(marker);
    case StoryKind::Xref:
      return xref(offset);
    default:  // nothing stands for the others in text
      return {};
  }
}

std::string StoryMarkTexts::xref(std::size_t offset) const {
  const auto n =
      static_cast<std::size_t>(std::lower_bound(xrefs_.begin(), xrefs_.end(), offset) - xrefs_.begin());
  if (n >= story_.xrefs.size() || !story_.xrefs[n]) return {};
  // Without a layout the page is unknown: it reads "?".
  const XrefPageLookup unknown_page = [](Id, std::size_t) { return std::optional<std::string>("?"); };
  return compose_xref_text(doc_, *story_.xrefs[n], &unknown_page);
}

std::string story_plain_text(const Document& doc, const Story& story, std::span<const StoryKindRow> rows,
                             StoryKindCounts& counts, std::string_view separator,
                             WrittenParagraphs* written) {
  const StoryMarkTexts marks(doc, story);
  std::string out;
  out.reserve(story.text.size() + 16);
  const auto ranges = story_paragraph_ranges(story);
  // Runs as (end, hidden), in text order.
  std::vector<std::pair<std::size_t, bool>> runs;
  std::size_t end_of_runs = 0;
  for (const CharRun& run : story.chars) {
    end_of_runs += static_cast<std::size_t>(run.len);
    runs.emplace_back(end_of_runs, run_hidden(doc, run.format.over));
  }
  // The reader ends a paragraph at every line end: what was written since
  // the last separator is measured by its longest line.
  std::size_t line = 0;
  const auto measure = [&] {
    const std::string_view since = std::string_view(out).substr(line);
    written->add(since.size() <= kMaxOutsideParagraphBytes ? since.size() : longest_line_bytes(since));
  };
  // A paragraph, or a table's row, ends: measured, then the separator.
  const auto next_paragraph = [&] {
    if (written) {
      measure();
      written->end();
    }
    out += separator;
    line = out.size();
  };
  std::size_t run = 0;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (i > 0) next_paragraph();
    const auto [start, end] = ranges[i];
    for (std::size_t p = start; p < end;) {
      const utf8::Decoded d = utf8::decode(story.text, p);
      const std::size_t at = p;
      p += d.size;
      while (run < runs.size() && runs[run].first <= at) ++run;
      if (run < runs.size() && runs[run].second) continue;
      const char32_t c = d.cp;
      const StoryKind kind = story_kind_of_mark(c);
      if (kind == static_cast<StoryKind>(kStoryKindCount)) {
        if (c == 0x2028)
          out += '\n';
        else if (c < 0xE000 || c > 0xE0FF)  // other characters of the marks' range hold nothing
          out.append(story.text, at, d.size);
        continue;
      }
      // A named kind is counted; what stands in for it is still written
      // (nothing for a kind left out).
      if (kind_named(rows, kind)) ++counts[static_cast<std::size_t>(kind)];
      if (kind != StoryKind::Table) {
        const std::string shown = marks.text(kind, c, at);
        if (written && !shown.empty() && (kind == StoryKind::Variable || kind == StoryKind::Xref))
          written->grew(kind == StoryKind::Variable ? WrittenGrowth::Variable : WrittenGrowth::Xref);
        out += shown;
        continue;
      }
      if (i < story.paras.size() && story.paras[i].table)
        if (auto it = story.tables.find(*story.paras[i].table); it != story.tables.end()) {
          const auto cell_text = [&](const Story& cell) {
            return story_plain_text(doc, cell, rows, counts, "\n");
          };
          const auto rows_text = table_row_texts(*it->second, 0, it->second->rows.size(), cell_text);
          // Each row is a line of its own; the last one goes on to the
          // paragraph's end.
          if (written) {
            written->grew(WrittenGrowth::TableRows);
            written->enter(WrittenParagraphs::Kind::TableRows, it->first);
          }
          for (std::size_t r = 0; r < rows_text.size(); ++r) {
            if (r > 0) next_paragraph();
            out += rows_text[r];
            if (written) written->grew(WrittenGrowth::TableRows);
          }
          if (written) {
            measure();
            written->judge();
            written->leave();
          }
        }
    }
  }
  if (written) {
    measure();
    written->end();
  }
  return out;
}

Error too_long_written_text_error(const WrittenParagraphs& written) {
  return Error{cat("the text was not written: ", written.fault().value_or(""))};
}

Result<std::string> export_plain_text(const Document& doc, const Story& story,
                                      std::vector<std::string>* warnings) {
  StoryKindCounts counts{};
  count_run_kinds(doc, story, kPlainTextStoryKinds, counts);
  WrittenParagraphs written;
  written.enter(WrittenParagraphs::Kind::Story, story.id);
  std::string out = story_plain_text(doc, story, kPlainTextStoryKinds, counts, "\r\n", &written);
  if (written.fault()) return Err(too_long_written_text_error(written));
  name_kinds_left_out(kPlainTextStoryKinds, counts, warnings);
  return out;
}

}  // namespace pm
