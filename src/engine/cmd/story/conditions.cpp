#include "engine/cmd/story/conditions.h"

#include <algorithm>
#include <string>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/xref_ops.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "doc/text/text_unicode.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/shared/text_targets.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kConditionsMenu[] = {"Window", "Type & Tables", "Conditional Text"};

constexpr std::array<std::array<std::uint8_t, 3>, 6> kDefaultColors{{
    {79, 153, 255},
    {255, 79, 79},
    {79, 255, 79},
    {255, 179, 79},
    {179, 79, 255},
    {79, 230, 230},
}};

// "name" as it stands, or "" for anything but a string.
std::string plain_name(const Value& args) { return std::string(json_get_str(args, "name").value_or("")); }

bool lists_name(const std::optional<std::vector<std::string>>& list, std::string_view name) {
  return list && std::find(list->begin(), list->end(), name) != list->end();
}

// Whether the story, a cell of one of its tables or one of its notes carries
// the name.
bool story_mentions(const Story& story, std::string_view name) {
  for (const CharRun& run : story.chars)
    if (lists_name(run.format.over.conditions, name)) return true;
  for (const auto& [id, table] : story.tables)
    for (const Cell& cell : table->cells)
      if (story_mentions(cell.text, name)) return true;
  for (const auto* notes : {&story.notes, &story.endnotes})
    for (const auto& note : *notes)
      if (story_mentions(note->text, name)) return true;
  return false;
}

Value condition_json(const Condition& c) {
  json::Object o;
  o.insert_or_assign("color", Value(json::Array{Value(unsigned{c.color[0]}), Value(unsigned{c.color[1]}),
                                                Value(unsigned{c.color[2]})}));
  o.insert_or_assign("name", Value(c.name));
  o.insert_or_assign("visible", Value(c.visible));
  return Value(std::move(o));
}

}  // namespace

std::optional<std::array<std::uint8_t, 3>> read_condition_color(const Value& args) {
  const Value* v = json_object_get(args, "color");
  if (!v || !v->is_array() || v->as_array().size() < 3) return std::nullopt;
  std::array<std::uint8_t, 3> out{};
  for (std::size_t i = 0; i < 3; ++i) {
    const Value& c = v->as_array()[i];
    if (!c.is_number()) return std::nullopt;
    out[i] = static_cast<std::uint8_t>(std::clamp(c.as_f64(), 0.0, 255.0));
  }
  return out;
}

bool story_rename_condition(Story& story, std::string_view old_name,
                            std::optional<std::string_view> new_name) {
  bool runs_changed = false;
  // Every run, the one empty run of an empty story included, so that no
  // name of a deleted condition is left behind.
  for (CharRun& run : story.chars.mut()) {
    auto& list = run.format.over.conditions;
    if (!lists_name(list, old_name)) continue;
    if (new_name) {
      std::replace(list->begin(), list->end(), std::string(old_name), std::string(*new_name));
    } else {
      std::erase(*list, old_name);
      if (list->empty()) list.reset();
    }
    runs_changed = true;
  }
  if (runs_changed) story_merge_runs(story);
  bool nested_changed = false;
  for (auto& [id, table] : story.tables) {
    const bool mentioned = std::any_of(table->cells.begin(), table->cells.end(),
                                       [&](const Cell& cell) { return story_mentions(cell.text, old_name); });
    if (!mentioned) continue;
    for (Cell& cell : make_mut(table).cells.mut())
      nested_changed |= story_rename_condition(cell.text, old_name, new_name);
  }
  for (auto* notes : {&story.notes, &story.endnotes})
    for (Shared<Footnote>& note : *notes)
      if (story_mentions(note->text, old_name))
        nested_changed |= story_rename_condition(footnote_make_mut(note).text, old_name, new_name);
  // One step of the edit counter, also when only a cell or a note changed,
  // so that linked copies of the story see the change.
  if (runs_changed || nested_changed) story.rev += 1;
  return runs_changed || nested_changed;
}

void rename_condition_in_stories(Document& doc, std::string_view old_name,
                                 std::optional<std::string_view> new_name) {
  for (auto& [id, story] : doc.stories)  // ascending ids
    if (story_mentions(*story, old_name))
      story_rename_condition(story_make_mut(doc, story), old_name, new_name);
}

void story_apply_condition(Story& text, std::size_t start, std::size_t end,
                           std::optional<std::string_view> name, bool on, bool only) {
  start = utf8::floor_char_boundary(text.text, std::min(start, text.text.size()));
  end = utf8::floor_char_boundary(text.text, std::min(end, text.text.size()));
  if (start >= end) return;
  story_split_run_at(text, start);
  story_split_run_at(text, end);
  std::size_t at = 0;
  for (CharRun& run : text.chars.mut()) {
    const std::size_t run_end = at + run.len;
    if (run.len > 0 && at >= start && run_end <= end) {
      auto& current = run.format.over.conditions;
      std::vector<std::string> list;
      if (!only && current) list = *current;
      if (name) {
        if (auto it = std::find(list.begin(), list.end(), *name); it != list.end()) list.erase(it);
        if (on) list.emplace_back(*name);
      }
      if (list.empty())
        current.reset();
      else
        current = std::move(list);
    }
    at = run_end;
  }
  story_merge_runs(text);
  text.rev += 1;
}

CommandResult handle_condition_list(Engine& engine, Value) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  json::Array out;
  for (const Condition& c : slot->document->conditions) out.push_back(condition_json(c));
  return Value(std::move(out));
}

CommandResult handle_condition_new(Engine& engine, Value args) {
  const auto given = json_get_str(args, "name");
  const std::string name(given ? trim_unicode_white_space(*given) : std::string_view());
  if (name.empty()) return Err(invalid_params_error("condition.new", "`name` required"));
  const auto color = read_condition_color(args);
  const bool visible = arg_bool(args, "visible").value_or(true);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    const bool taken = std::any_of(doc.conditions.begin(), doc.conditions.end(),
                                   [&](const Condition& c) { return c.name == name; });
    if (taken)
      return Err(invalid_params_error("condition.new", cat("a condition named `", name, "` exists")));
    doc.conditions.push_back(Condition{
        name, color.value_or(kDefaultColors[doc.conditions.size() % kDefaultColors.size()]), visible});
    json::Object out;
    out.insert_or_assign("name", Value(name));
    return Value(std::move(out));
  });
}

CommandResult handle_condition_options(Engine& engine, Value args) {
  const std::string name = plain_name(args);
  std::optional<std::string> to;
  if (const auto given = json_get_str(args, "to")) {
    const std::string_view trimmed = trim_unicode_white_space(*given);
    if (!trimmed.empty()) to = std::string(trimmed);
  }
  const auto color = read_condition_color(args);
  const auto visible = arg_bool(args, "visible");
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    auto named = [&](std::string_view n) {
      return std::find_if(doc.conditions.begin(), doc.conditions.end(),
                          [&](const Condition& c) { return c.name == n; });
    };
    if (to && *to != name && named(*to) != doc.conditions.end())
      return Err(invalid_params_error("condition.options", cat("a condition named `", *to, "` exists")));
    const auto it = named(name);
    if (it == doc.conditions.end())
      return Err(invalid_params_error("condition.options", cat("no condition `", name, "`")));
    if (color) it->color = *color;
    if (visible) it->visible = *visible;
    if (to && *to != name) {
      it->name = *to;
      rename_condition_in_stories(doc, name, *to);
    }
    return Value();
  });
}

CommandResult handle_condition_delete(Engine& engine, Value args) {
  const std::string name = plain_name(args);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    if (std::erase_if(doc.conditions, [&](const Condition& c) { return c.name == name; }) == 0)
      return Err(invalid_params_error("condition.delete", cat("no condition `", name, "`")));
    rename_condition_in_stories(doc, name, std::nullopt);
    return Value();
  });
}

CommandResult handle_condition_apply(Engine& engine, Value args) {
  std::optional<std::string> name;
  if (const auto given = json_get_str(args, "name")) name = std::string(*given);
  const bool on = arg_bool(args, "on").value_or(true);
  const bool only = arg_bool(args, "only").value_or(false);
  if (name) {
    const DocSlot* slot = engine.active_slot();
    if (!slot) return Err(CommandError::no_active_document());
    const auto& conditions = slot->document->conditions;
    if (std::none_of(conditions.begin(), conditions.end(),
                     [&](const Condition& c) { return c.name == *name; }))
      return Err(invalid_params_error("condition.apply", cat("no condition `", *name, "`")));
  }
  const std::vector<TextTarget> targets = resolve_text_targets(engine);
  const std::optional<std::string_view> applied =
      name ? std::optional<std::string_view>(*name) : std::nullopt;
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (const TextTarget& t : targets) {
      if (t.start >= t.end) continue;
      if (Story* text = resolve_text_ref_mut(doc, t.ref))
        story_apply_condition(*text, t.start, t.end, applied, on, only);
    }
    return Value();
  });
}

std::vector<CommandSpec> register_conditions_commands() {
  return {
      {std::nullopt,
       "condition.list",
       "Conditions",
       {},
       "{} \u2192 [{name, color, visible}]",
       require_document,
       handle_condition_list,
       false,
       false},
      {std::nullopt, "condition.new", "New Condition\u2026", kConditionsMenu,
       "{name, color?: [r, g, b], visible?} \u2192 {name}", require_document, handle_condition_new, true,
       true},
      {std::nullopt,
       "condition.options",
       "Condition Options\u2026",
       {},
       "{name, to?: new name, color?: [r, g, b], visible?: bool}",
       require_document,
       handle_condition_options,
       true,
       true},
      {std::nullopt,
       "condition.delete",
       "Delete Condition",
       {},
       "{name} \u2014 the text it was applied to stays (shown)",
       require_document,
       handle_condition_delete,
       true,
       true},
      {std::nullopt,
       "condition.apply",
       "Apply Condition",
       {},
       "{name, on?: bool (default true), only?: bool (remove the others)} \u2014 to the selected text; "
       "`name: null` "
       "with `only` removes all",
       require_text_caret,
       handle_condition_apply,
       true,
       true},
  };
}

}  // namespace pm
