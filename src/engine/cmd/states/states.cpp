#include "engine/cmd/states/states.h"

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>

#include "base/strings.h"
#include "doc/document.h"
#include "doc/edit/doc_items.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/runner.h"

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kStatesMenu[] = {"Window", "Interactive", "Object States"};
constexpr std::string_view kSelectStatesFirst = "select two or more objects (or a group)";

// `id`, else the first selected item; none without either.
std::optional<Id> states_target(const Engine& engine, const Value& args) {
  if (auto id = arg_u64(args, "id")) return *id;
  if (const DocSlot* slot = engine.active_slot(); slot && !slot->selection.items.empty())
    return slot->selection.items.front();
  return std::nullopt;
}

std::size_t states_member_count(const Item& item) {
  const auto* group = std::get_if<Group>(&item.content);
  return group ? group->items.size() : 0;
}

Value state_names_json(const std::vector<std::string>& names) {
  json::Array out;
  for (const std::string& name : names) out.push_back(Value(name));
  return Value(std::move(out));
}

}  // namespace

CommandResult handle_states_create(Engine& engine, Value args) {
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  if (ids->empty()) return Err(invalid_params_error("states.create", kSelectStatesFirst));
  Id group_id = 0;
  // What the grouping replaces, put back should naming the states fail, so
  // that a refused command changes nothing.
  std::optional<std::tuple<Shared<Document>, Selection, std::uint64_t>> before_grouping;
  if (ids->size() == 1) {
    const DocSlot* slot = engine.active_slot();
    if (!slot) return Err(CommandError::no_active_document());
    Shared<Item> item = item_by_id(*slot->document, ids->front());
    if (!item || item->shape != Shape::Group || states_member_count(*item) < 2)
      return Err(invalid_params_error("states.create", kSelectStatesFirst));
    group_id = item->id;
  } else {
    json::Array listed;
    for (Id id : *ids) listed.push_back(Value(id));
    json::Object group_args;
    group_args.insert_or_assign("ids", Value(std::move(listed)));
    // The grouping runs as part of this command: the runner records one
    // undo step and one journal entry for both, so a replayed journal
    // groups once.
    if (const DocSlot* slot = engine.active_slot())
      before_grouping.emplace(slot->document, clone_selection(slot->selection), slot->revision);
    auto grouped = run_handler(engine, "object.group", Value(std::move(group_args)));
    if (!grouped) return Err(grouped.error());
    group_id = arg_u64(*grouped, "id").value_or(0);
  }
  CommandResult named = edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    Item* group = item_by_id_mut(doc, group_id);
    if (!group) return Err(invalid_params_error("states.create", "no such group"));
    const std::size_t count = states_member_count(*group);
    group->states.clear();
    for (std::size_t n = 1; n <= count; ++n) group->states.push_back(cat("State ", n));
    group->activeState = 0;
    json::Object out;
    out.insert_or_assign("id", Value(group_id));
    out.insert_or_assign("states", state_names_json(group->states));
    return Value(std::move(out));
  });
  if (!named && before_grouping)
    if (DocSlot* slot = engine.active_slot()) {
      slot->document = std::get<0>(std::move(*before_grouping));
      slot->selection = std::get<1>(std::move(*before_grouping));
      slot->revision = std::get<2>(*before_grouping);
    }
  return named;
}

CommandResult handle_states_list(Engine& engine, Value args) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const std::optional<Id> target = states_target(engine, args);
  Shared<Item> item = target ? item_by_id(*slot->document, *target) : nullptr;
  if (!item) return Err(invalid_params_error("states.list", "no such object"));
  json::Object out;
  out.insert_or_assign("active", Value(item->activeState));
  out.insert_or_assign("states", state_names_json(item->states));
  return Value(std::move(out));
}

CommandResult handle_states_show(Engine& engine, Value args) {
  const std::optional<Id> target = states_target(engine, args);
  const std::optional<std::uint64_t> index = arg_u64(args, "index");
  const std::optional<std::string_view> name = json_get_str(args, "name");
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    Item* item = target ? item_by_id_mut(doc, *target) : nullptr;
    if (!item) return Err(invalid_params_error("states.show", "no such object"));
    if (item->states.empty()) return Err(invalid_params_error("states.show", "not a multi-state object"));
    std::uint64_t shown = 0;
    if (index) {
      shown = *index;
    } else if (name) {
      auto it = std::find(item->states.begin(), item->states.end(), *name);
      if (it == item->states.end())
        return Err(invalid_params_error("states.show", cat("no state `", *name, "`")));
      shown = static_cast<std::uint64_t>(it - item->states.begin());
    } else {
      return Err(invalid_params_error("states.show", "`index` or `name` required"));
    }
    if (shown >= item->states.size())
      return Err(invalid_params_error("states.show", cat("no state ", shown)));
    item->activeState = shown;
    json::Object out;
    out.insert_or_assign("active", Value(shown));
    return Value(std::move(out));
  });
}

CommandResult handle_states_rename(Engine& engine, Value args) {
  const std::optional<std::uint64_t> index = arg_u64(args, "index");
  if (!index) return Err(invalid_params_error("states.rename", "`index` required"));
  const std::optional<Id> target = states_target(engine, args);
  const std::string name(json_get_str(args, "name").value_or(""));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    Item* item = target ? item_by_id_mut(doc, *target) : nullptr;
    if (!item) return Err(invalid_params_error("states.rename", "no such object"));
    if (*index >= item->states.size())
      return Err(invalid_params_error("states.rename", cat("no state ", *index)));
    item->states[*index] = name;
    return Value();
  });
}

CommandResult handle_states_release(Engine& engine, Value args) {
  const std::optional<Id> target = states_target(engine, args);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    Item* item = target ? item_by_id_mut(doc, *target) : nullptr;
    if (!item) return Err(invalid_params_error("states.release", "no such object"));
    item->states.clear();
    item->activeState = 0;
    return Value();
  });
}

std::vector<CommandSpec> register_states_commands() {
  return {
      {std::nullopt, "states.create", "Convert Selection to Multi-State Object", kStatesMenu,
       "{ids? (default: the selection; one group's objects or several objects become states)} \u2192 {id, "
       "states}",
       require_selection, handle_states_create, true, true},
      {std::nullopt,
       "states.list",
       "Object States",
       {},
       "{id?} \u2192 {states, active}",
       require_selection,
       handle_states_list,
       false,
       false},
      {std::nullopt,
       "states.show",
       "Show State",
       {},
       "{id?, index? | name?}",
       require_selection,
       handle_states_show,
       true,
       true},
      {std::nullopt,
       "states.rename",
       "State Options",
       {},
       "{id?, index, name}",
       require_selection,
       handle_states_rename,
       true,
       true},
      {std::nullopt,
       "states.release",
       "Release State to Objects",
       {},
       "{id?} \u2014 back to a plain group (every state shows)",
       require_selection,
       handle_states_release,
       true,
       true},
  };
}

}  // namespace pm
