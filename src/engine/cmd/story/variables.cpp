#include "engine/cmd/story/variables.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/strings.h"
#include "doc/edit/doc_items.h"
#include "doc/story_marks.h"
#include "doc/text/date_format.h"
#include "doc/text/outside_text.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "doc/text/variable_values.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/runner.h"

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kVariablesMenu[] = {"Type", "Text Variables"};

bool true_flag(const Value& args, std::string_view key) {
  const Value* v = json_object_get(args, key);
  return v && v->is_bool() && v->as_bool();
}

std::string string_arg(const Value& args, std::string_view key, std::string_view dflt = {}) {
  return std::string(json_get_str(args, key).value_or(dflt));
}

// The variable index of the marker at `at`, when one starts there.
std::optional<std::size_t> variable_marker_at(std::string_view text, std::size_t at) {
  if (at + 3 > text.size() || static_cast<unsigned char>(text[at]) != 0xEE) return std::nullopt;
  const auto b1 = static_cast<unsigned char>(text[at + 1]), b2 = static_cast<unsigned char>(text[at + 2]);
  if (b1 < 0x84 || b1 > 0x87 || (b2 & 0xC0) != 0x80) return std::nullopt;
  return std::size_t((b1 - 0x84) << 6 | (b2 & 0x3F));
}

bool holds_marker_from(std::string_view text, std::size_t first) {
  return shows_variable_marker(text, [first](std::size_t index) { return index >= first; });
}

// Whether the story's own text, or a text nested in it, holds a marker of
// variable `first` or a later one.
bool story_holds_marker_from(const Story& story, std::size_t first) {
  if (holds_marker_from(story.text, first)) return true;
  for (const auto& [id, table] : story.tables)
    for (const Cell& cell : table->cells)
      if (story_holds_marker_from(cell.text, first)) return true;
  for (const auto* notes : {&story.notes, &story.endnotes})
    for (const auto& note : *notes)
      if (story_holds_marker_from(note->text, first)) return true;
  return false;
}

// One text: the instances of `index` become the replacement (the scan goes
// on behind it), then every later marker moves down by one.
void replace_markers_in_text(Story& text, std::size_t index, std::string_view replacement) {
  for (std::size_t at = 0; at < text.text.size();) {
    if (variable_marker_at(text.text, at) == index) {
      story_replace_text(text, at, at + 3, replacement);
      at += replacement.size();
    } else {
      ++at;
    }
  }
  for (std::size_t at = 0; at + 3 <= text.text.size(); ++at) {
    const auto j = variable_marker_at(text.text, at);
    if (!j || *j <= index) continue;
    story_replace_text(text, at, at + 3, marker_text(text_variable_marker(*j - 1)));
    at += 2;
  }
}

// Raises the story's edit counter also when only a cell or a note changed,
// so that linked copies of the story see the change.
void replace_markers_in_story(Story& story, std::size_t index, std::string_view replacement) {
  const std::uint64_t rev = story.rev;
  if (holds_marker_from(story.text, index)) replace_markers_in_text(story, index, replacement);
  for (auto& [id, table] : story.tables) {
    const bool holds = std::any_of(table->cells.begin(), table->cells.end(), [&](const Cell& cell) {
      return story_holds_marker_from(cell.text, index);
    });
    if (!holds) continue;
    for (Cell& cell : make_mut(table).cells.mut())
      if (story_holds_marker_from(cell.text, index)) replace_markers_in_story(cell.text, index, replacement);
  }
  for (auto* notes : {&story.notes, &story.endnotes})
    for (Shared<Footnote>& note : *notes)
      if (story_holds_marker_from(note->text, index))
        replace_markers_in_story(footnote_make_mut(note).text, index, replacement);
  if (story.rev == rev) story.rev += 1;
}

std::optional<std::size_t> variable_index(const Document& doc, std::string_view name) {
  const auto& vars = doc.textVariables;
  const auto it =
      std::find_if(vars.begin(), vars.end(), [&](const TextVariable& v) { return v.name == name; });
  if (it == vars.end()) return std::nullopt;
  return static_cast<std::size_t>(it - vars.begin());
}

}  // namespace

Value text_variable_to_json(const TextVariable& variable) { return json::to_value(variable); }

void delete_text_variable(Document& doc, std::size_t index, std::string_view replacement) {
  for (auto& [id, story] : doc.stories)  // ascending ids
    if (story_holds_marker_from(*story, index))
      replace_markers_in_story(story_make_mut(doc, story), index, replacement);
  if (index < doc.textVariables.size())
    doc.textVariables.erase(doc.textVariables.begin() + std::ptrdiff_t(index));
}

CommandResult handle_variables_list(Engine& engine, Value) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Document& doc = *slot->document;
  json::Array out;
  for (std::size_t j = 0; j < doc.textVariables.size(); ++j) {
    Value entry = text_variable_to_json(doc.textVariables[j]);
    entry["index"] = Value(j);
    const auto value = text_variable_text(doc, j, std::size_t{0});
    entry["value"] = value ? Value(*value) : Value();
    out.push_back(std::move(entry));
  }
  return Value(std::move(out));
}

CommandResult handle_variables_define(Engine& engine, Value args) {
  constexpr std::string_view kId = "variables.define";
  const auto name = json_get_str(args, "name");
  if (!name) return Err(invalid_params_error(kId, "missing name"));
  const std::string type = string_arg(args, "type", "custom");
  VarKind kind;
  if (type == "custom") {
    kind = VarCustom{string_arg(args, "text")};
  } else if (type == "lastPageNumber") {
    kind = VarLastPageNumber{true_flag(args, "section")};
  } else if (type == "chapterNumber") {
    kind = VarChapterNumber{};
  } else if (type == "fileName") {
    kind = VarFileName{true_flag(args, "extension")};
  } else if (type == "creationDate") {
    kind = VarCreationDate{string_arg(args, "format", "MM/dd/yy")};
  } else if (type == "modificationDate") {
    kind = VarModificationDate{string_arg(args, "format", "MM/dd/yy")};
  } else if (type == "outputDate") {
    kind = VarOutputDate{string_arg(args, "format", "MM/dd/yy")};
  } else if (type == "runningHeader") {
    const auto style = json_get_str(args, "style");
    if (!style) return Err(invalid_params_error(kId, "runningHeader needs `style`"));
    const auto use = json_get_str(args, "use");
    kind =
        VarRunningHeader{std::string(*style),
                         use == "lastOnPage" ? RunningHeaderUse::LastOnPage : RunningHeaderUse::FirstOnPage,
                         true_flag(args, "character")};
  } else {
    return Err(invalid_params_error(kId, cat("unknown type `", type, "`")));
  }
  TextVariable variable{std::string(*name), std::move(kind), string_arg(args, "before"),
                        string_arg(args, "after")};

  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    std::size_t index = 0;
    if (const auto at = variable_index(doc, variable.name)) {
      index = *at;
      doc.textVariables[index] = std::move(variable);  // in place: its instances keep pointing at it
    } else {
      if (doc.textVariables.size() >= kMaxVariableInstances)
        return Err(invalid_params_error(kId, "too many variables"));
      index = doc.textVariables.size();
      doc.textVariables.push_back(std::move(variable));
    }
    json::Object out;
    out.insert_or_assign("index", Value(index));
    return Value(std::move(out));
  });
}

CommandResult handle_variables_delete(Engine& engine, Value args) {
  constexpr std::string_view kId = "variables.delete";
  const auto name = json_get_str(args, "name");
  if (!name) return Err(invalid_params_error(kId, "missing name"));
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const auto index = variable_index(*slot->document, *name);
  if (!index) return Err(invalid_params_error(kId, cat("no variable `", *name, "`")));
  // Worked out once, before anything changes, for every instance.
  std::string replacement = text_variable_text(*slot->document, *index, std::size_t{0}).value_or("");
  // Made text, the value keeps no mark: what it shows may come from outside
  // (a running header's heading with its note, a stored definition, a file
  // name), and a mark in a story stands for a record.
  const std::size_t replaced = replace_reserved_marks(replacement);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    delete_text_variable(doc, *index, replacement);
    Value answer;
    add_reserved_marks_warning(answer, replaced);
    return answer;
  });
}

CommandResult handle_variables_insert(Engine& engine, Value args) {
  constexpr std::string_view kId = "variables.insert";
  const auto name = json_get_str(args, "name");
  if (!name) return Err(invalid_params_error(kId, "missing name"));
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const auto index = variable_index(*slot->document, *name);
  if (!index) return Err(invalid_params_error(kId, cat("no variable `", *name, "`")));
  if (*index >= kMaxVariableInstances) return Err(invalid_params_error(kId, "too many variables"));
  // Typing the marker is "text.insert"'s work; its handler runs as part of
  // this command so that the insertion stays its one undo step.
  json::Object insert;
  insert.insert_or_assign("text", Value(marker_text(text_variable_marker(*index))));
  insert.insert_or_assign("special", Value(true));
  return run_handler(engine, "text.insert", Value(std::move(insert)));
}

std::vector<CommandSpec> register_variables_commands() {
  return {
      {std::nullopt,
       "variables.list",
       "Text Variables",
       {},
       "{} \u2192 [{index, name, type, \u2026, value (page 1)}]",
       require_document,
       handle_variables_list,
       false,
       false},
      {std::nullopt, "variables.define", "Define Text Variable\u2026", kVariablesMenu,
       "{name, type: "
       "custom|lastPageNumber|chapterNumber|fileName|creationDate|modificationDate|outputDate|runningHeader, "
       "text?, "
       "format?, style?, use?: firstOnPage|lastOnPage, character?, section?, extension?, before?, after?} "
       "\u2014 "
       "creates or replaces by name",
       require_document, handle_variables_define, true, true},
      {std::nullopt,
       "variables.delete",
       "Delete Text Variable",
       {},
       "{name} \u2014 instances become plain text of their current value",
       require_document,
       handle_variables_delete,
       true,
       true},
      {std::nullopt, "variables.insert", "Insert Variable", kVariablesMenu,
       "{name} \u2014 at the text insertion point", require_text_caret, handle_variables_insert, true, true},
  };
}

}  // namespace pm
