// Creating a table at the caret, converting paragraphs to a table and back,
// and deleting a table.

#include <algorithm>

#include "base/strings.h"
#include "doc/doc_error.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/edit/table_ops.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "doc/text/text_unicode.h"
#include "engine/args.h"
#include "engine/cmd/shared/table_common.h"
#include "engine/cmd/table/table_commands.h"

namespace pm {

namespace {

using json::Value;

constexpr std::size_t kMaxBodyRows = 500;
constexpr std::size_t kMaxColumns = 200;
// A count past what one table takes is refused rather than cut: a smaller
// table than the one asked for, made without a word, is not what was meant.
Result<std::size_t, CommandError> bounded(std::optional<std::uint64_t> value, std::size_t fallback,
                                          std::size_t zero_gives, std::size_t most, std::string_view what) {
  if (!value) return fallback;
  if (*value == 0) return zero_gives;
  if (*value > most)
    return Err(invalid_params_error("table.insert",
                                    cat("a table takes at most ", most, " ", what, "; ", *value, " asked")));
  return static_cast<std::size_t>(*value);
}

Result<Id, CommandError> new_table_id(Document& doc) {
  if (auto ok = require_ids(doc, 1); !ok) return Err(command_error_from_doc_error(ok.error()));
  return issue_id(doc);
}

// Every piece between separators, empty ones included.
std::vector<std::string_view> split(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t at = text.find(sep); at != std::string_view::npos; at = text.find(sep, start)) {
    out.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  out.push_back(text.substr(start));
  return out;
}

void caret_only(Selection& selection, TextSelection text) {
  selection.cells.reset();
  selection.text = std::move(text);
  selection.items.clear();
  selection.points.clear();
  selection.content = false;
}

// The table's anchor offset in a writable story, or "no anchor".
Result<std::size_t, CommandError> anchor_of(const Story& story, Id table, std::string_view id) {
  auto at = story_table_anchor_offset(story, table);
  if (!at) return Err(invalid_params_error(id, "no anchor"));
  return *at;
}

CommandResult delete_table(Engine& engine, Id story_id, Id table_id) {
  constexpr std::string_view kId = "table.delete";
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    auto s = doc.stories.find(story_id);
    if (s == doc.stories.end() || !s->second) return Err(invalid_params_error(kId, "no story"));
    Story& story = story_make_mut(doc, s->second);
    const std::size_t a = PM_TRY(anchor_of(story, table_id, kId));
    const std::string& t = story.text;
    const bool lf_before = a > 0 && t[a - 1] == '\n';
    std::size_t from = a, to = a + 3;
    if (t.size() == a + 4 && t[a + 3] == '\n' && lf_before) {
      from = a - 1;
      to = a + 4;
    } else if (t.size() > a + 3 && t[a + 3] == '\n') {
      to = a + 4;
    } else if (lf_before) {
      from = a - 1;
    }
    story_delete_range(story, from, to);
    story_fix_table_paragraphs(story);
    caret_only(selection,
               TextSelection{std::nullopt, text_ref_story(story_id), std::min(from, story.text.size()),
                             std::min(from, story.text.size())});
    return Value();
  });
}

}  // namespace

CommandResult handle_table_insert(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "table.insert";
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  if (!slot->selection.text) return Err(invalid_params_error(kId, "no insertion point"));
  if (slot->selection.text->ref.part)
    return Err(invalid_params_error(kId, "tables can't be nested in cells"));
  const TextSelection at = *slot->selection.text;
  const std::size_t body = PM_TRY(bounded(table_arg_u64(args, "rows"), 4, 1, kMaxBodyRows, "body rows"));
  const bool has_cols = json_object_get(args, "cols") != nullptr;
  const std::size_t cols =
      PM_TRY(bounded(table_arg_u64(args, has_cols ? "cols" : "columns"), 4, 1, kMaxColumns, "columns"));
  const std::size_t header =
      PM_TRY(bounded(table_arg_u64(args, "headerRows"), 0, 0, kMaxHeaderFooterRows, "header rows"));
  const std::size_t footer =
      PM_TRY(bounded(table_arg_u64(args, "footerRows"), 0, 0, kMaxHeaderFooterRows, "footer rows"));
  const double width = table_arg_width(args).value_or(default_table_width(engine, at));
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    const Id id = PM_TRY(new_table_id(doc));
    Table table = new_table(id, body, cols, header, footer, width);
    auto s = doc.stories.find(at.ref.story);
    if (s == doc.stories.end() || !s->second) return Err(invalid_params_error(kId, "no story"));
    Story& story = story_make_mut(doc, s->second);
    const std::size_t start = story_round_offset(story, at.start());
    const std::size_t end = std::max(start, story_round_offset(story, at.end()));
    const std::size_t para_index = count_lf(story.text, start);
    ParaFormat para = para_index < story.paras.size() ? story.paras[para_index] : para_format_default();
    para.table.reset();
    const CharFormat chars = story_format_at(story, start);
    for (Cell& cell : table.cells.mut()) {
      if (!cell.text.paras.empty()) cell.text.paras.mut()[0] = para;
      if (cell.text.chars.empty())
        cell.text.chars.push_back(CharRun{0, chars});
      else
        cell.text.chars.mut()[0].format = chars;
    }
    story_delete_range(story, start, end);
    story_insert_table(story, start, std::move(table));
    caret_only(selection, TextSelection{at.frame, text_ref_cell(at.ref.story, id, 0, 0), 0, 0});
    json::Object out;
    out.insert_or_assign("story", Value(at.ref.story));
    out.insert_or_assign("table", Value(id));
    return Value(std::move(out));
  });
}

CommandResult handle_table_convert_from_text(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "table.convertFromText";
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  if (!slot->selection.text) return Err(invalid_params_error(kId, "no text selected"));
  if (slot->selection.text->ref.part) return Err(invalid_params_error(kId, "select text outside tables"));
  const TextSelection at = *slot->selection.text;
  const auto sep_name = json_get_str(args, "columnSeparator");
  const char separator = sep_name && *sep_name == "comma" ? ',' : '\t';
  const double width = table_arg_width(args).value_or(default_table_width(engine, at));
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    const Id id = PM_TRY(new_table_id(doc));
    auto s = doc.stories.find(at.ref.story);
    if (s == doc.stories.end() || !s->second) return Err(invalid_params_error(kId, "no story"));
    Story& story = story_make_mut(doc, s->second);
    const auto ranges = story_paragraph_ranges(story);
    const std::size_t first =
        std::min(count_lf(story.text, story_round_offset(story, at.start())), ranges.size() - 1);
    const std::size_t last =
        std::min(count_lf(story.text, story_round_offset(story, at.end())), ranges.size() - 1);
    for (std::size_t p = first; p <= last && p < story.paras.size(); ++p)
      if (story.paras[p].table) return Err(invalid_params_error(kId, "the selection contains a table"));
    const std::size_t from = ranges[first].first, to = ranges[last].second;
    // Marker characters stand for notes, anchors and references that belong
    // to this story; a cell's own text cannot carry them.
    const std::string covered = text_without_markers(std::string_view(story.text).substr(from, to - from));
    std::vector<std::vector<std::string>> rows;
    for (const std::string_view line : split(covered, '\n')) {
      std::vector<std::string> cells;
      for (const std::string_view piece : split(line, separator))
        cells.emplace_back(trim_unicode_white_space(piece));
      rows.push_back(std::move(cells));
    }
    ParaFormat para = first < story.paras.size() ? story.paras[first] : para_format_default();
    para.table.reset();
    const CharFormat chars = story_format_of_range(story, from);
    Table table = table_from_cells(id, rows, width, para, chars);
    story_delete_range(story, from, to);
    const std::size_t anchor = story_insert_table(story, from, std::move(table));
    caret_only(selection, TextSelection{std::nullopt, text_ref_story(at.ref.story), anchor, anchor});
    json::Object out;
    out.insert_or_assign("rows", Value(rows.size()));
    out.insert_or_assign("table", Value(id));
    return Value(std::move(out));
  });
}

CommandResult handle_table_convert_to_text(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "table.convertToText";
  auto target = resolve_table_target(engine, args, kId);
  if (!target) return Err(target.error());
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    auto s = doc.stories.find(target->story);
    if (s == doc.stories.end() || !s->second) return Err(invalid_params_error(kId, "no story"));
    Story& story = story_make_mut(doc, s->second);
    auto t = story.tables.find(target->table);
    const std::string text =
        t != story.tables.end() && t->second ? table_plain_text(*t->second) : std::string();
    const std::size_t a = PM_TRY(anchor_of(story, target->table, kId));
    story_replace_text(story, a, a + 3, text);
    story_fix_table_paragraphs(story);
    const std::size_t caret = std::min(a + text.size(), story.text.size());
    caret_only(selection, TextSelection{std::nullopt, text_ref_story(target->story), caret, caret});
    return Value();
  });
}

CommandResult handle_table_delete(Engine& engine, json::Value args) {
  auto target = resolve_table_target(engine, args, "table.delete");
  if (!target) return Err(target.error());
  return delete_table(engine, target->story, target->table);
}

}  // namespace pm
