#include "engine/cmd/lists/lists.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/args.h"
#include "engine/availability.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kListsMenu[] = {"Type", "Bulleted and Numbered Lists"};

Value lists_json(const Document& doc) {
  json::Array lists;
  for (const NumberedList& list : doc.settings.lists) {
    json::Object entry;
    entry.insert_or_assign("continueAcrossStories", Value(list.continueAcrossStories));
    entry.insert_or_assign("name", Value(list.name));
    lists.push_back(Value(std::move(entry)));
  }
  json::Object out;
  out.insert_or_assign("lists", Value(std::move(lists)));
  return Value(std::move(out));
}

}  // namespace

CommandResult handle_list_define(Engine& engine, json::Value args) {
  const auto name = json_get_str(args, "name");
  if (!name) return Err(invalid_params_error("list.define", "missing name"));
  std::optional<bool> cont;
  if (const Value* v = json_object_get(args, "continueAcrossStories"); v && v->is_bool()) cont = v->as_bool();
  const auto rename = json_get_str(args, "rename");
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    auto& lists = doc.settings.lists;
    // Names are compared exactly and need not be unique: the first one wins.
    const auto it =
        std::find_if(lists.begin(), lists.end(), [&](const NumberedList& l) { return l.name == *name; });
    if (it != lists.end()) {
      if (cont) it->continueAcrossStories = *cont;
      if (rename) it->name = std::string(*rename);
    } else {
      NumberedList list;
      list.name = std::string(rename ? *rename : *name);
      list.continueAcrossStories = cont.value_or(true);
      lists.push_back(std::move(list));
    }
    return lists_json(doc);
  });
}

CommandResult handle_list_delete(Engine& engine, json::Value args) {
  const auto name = json_get_str(args, "name");
  if (!name) return Err(invalid_params_error("list.delete", "missing name"));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    std::erase_if(doc.settings.lists, [&](const NumberedList& l) { return l.name == *name; });
    return lists_json(doc);
  });
}

CommandSpec list_define_command() {
  return {
      std::nullopt,
      "list.define",
      "Define Lists…",
      kListsMenu,
      "{name, continueAcrossStories?: true, rename?} — paragraphs join it with type.para {listType: numbers, "
      "listName}",
      require_document,
      handle_list_define,
      true,
      true};
}

CommandSpec list_delete_command() {
  return {std::nullopt,     "list.delete",      "Delete List", {},  "{name}",
          require_document, handle_list_delete, true,          true};
}

}  // namespace pm
