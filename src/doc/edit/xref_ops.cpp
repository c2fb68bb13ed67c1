#include "doc/edit/xref_ops.h"

#include <algorithm>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/document.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/story.h"
#include "doc/text/story_insert.h"
#include "doc/text/story_ops.h"

namespace pm {

namespace {

const Footnote* find_footnote(const Story& story, Id id) {
  for (const auto& note : story.notes)
    if (note->id == id) return note.get();
  return nullptr;
}

const Cell* find_cell(const Story& story, const TextRefPart& part) {
  const auto found = story.tables.find(part.table);
  if (found == story.tables.end()) return nullptr;
  const Table& table = *found->second;
  const std::size_t cols = table.columns.size();
  if (part.row >= table.rows.size() || part.column >= cols) return nullptr;
  const std::size_t slot = part.row * cols + part.column;
  return slot < table.cells.size() ? &table.cells[slot] : nullptr;
}

}  // namespace

const Story* resolve_text_ref(const Document& doc, const TextRef& ref) {
  const auto found = doc.stories.find(ref.story);
  if (found == doc.stories.end()) return nullptr;
  const Story& story = *found->second;
  if (!ref.part) return &story;
  if (ref.part->table == kTextRefFootnote) {
    const Footnote* note = find_footnote(story, ref.part->row);
    return note ? &note->text : nullptr;
  }
  const Cell* cell = find_cell(story, *ref.part);
  return cell ? &cell->text : nullptr;
}

Story* resolve_text_ref_mut(Document& doc, const TextRef& ref) {
  if (!resolve_text_ref(doc, ref)) return nullptr;
  Story& story = make_mut(doc.stories[ref.story]);
  if (!ref.part) return &story;
  if (ref.part->table == kTextRefFootnote) {
    for (auto& note : story.notes) {
      if (note->id != ref.part->row) continue;
      story.rev += 1;
      return &footnote_make_mut(note).text;
    }
    return nullptr;
  }
  Table* table = story_table_mut(story, ref.part->table);
  if (!table) return nullptr;
  return &table->cells.mut()[ref.part->row * table->columns.size() + ref.part->column].text;
}

std::optional<XrefTarget> locate_text_anchor(const Document& doc, Id anchor) {
  return resolve_xref_target(doc, anchor);
}

Result<Id> anchor_paragraph(Document& doc, Id story_id, std::uint64_t offset) {
  const auto found = doc.stories.find(story_id);
  if (found == doc.stories.end()) return Err(cat("no such story ", story_id));
  const Story& story = *found->second;
  const std::size_t at = story_round_offset(story, offset);
  const auto ranges = story_paragraph_ranges(story);
  const std::size_t index = std::min(count_lf(story.text, at), ranges.size() - 1);
  const auto [start, end] = ranges[index];
  const std::string_view para = std::string_view(story.text).substr(start, end - start);
  const std::string anchor_mark = marker_text(kMarkAnchor);
  if (para.starts_with(anchor_mark)) {
    const std::size_t n = story_count_marker_before(story, kMarkAnchor, start);
    if (n >= story.anchors.size()) return Err("no text anchor entry for the marker");
    return story.anchors[n]->id;
  }
  std::string name;
  std::size_t count = 0;
  const std::string cleaned = clean_marker_text(para);
  for (auto [pos, cp] : utf8::chars(cleaned)) {
    (void)pos;
    if (count++ == 40) break;
    utf8::append(name, cp);
  }
  Story& writable = make_mut(doc.stories[story_id]);
  return story_insert_text_anchor(writable, start, name);
}

}  // namespace pm
