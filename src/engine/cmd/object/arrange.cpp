// Step and repeat, the stacking order, grouping, and the per-item flags,
// names, script labels and layers.

#include <algorithm>
#include <set>

#include "doc/edit/doc_items.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/object/object_common.h"
#include "engine/cmd/object/object_handlers.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "engine/transfer.h"

namespace pm {

using namespace object_cmd;

namespace {

using json::Value;

// Sets one field on every target found, anywhere in the document; the
// result counts every target.
template <class Fn>
CommandResult set_on_targets(Engine& engine, const Value& args, bool clear_selection, Fn&& set) {
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    for (Id id : *ids)
      if (Item* item = item_by_id_mut(doc, id)) set(*item);
    if (clear_selection) selection = Selection{};
    return count_result("changed", ids->size());
  });
}

template <class Fn>
CommandResult set_on_top_level(Engine& engine, Fn&& set) {
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (auto& shared : doc.spreads) {
      Spread& spread = spread_make_mut(shared);
      for (auto& item : spread.items) set(item_make_mut(item));
    }
    return Value();
  });
}

CommandResult run_arrange(Engine& engine, const char* to) {
  json::Object args;
  args.insert_or_assign("to", Value(to));
  return run_command(engine, "object.arrange", Value(std::move(args)));
}

void collect_labelled(const std::vector<Shared<Item>>& items, std::string_view label, std::vector<Id>& out) {
  for (const auto& item : items) {
    if (item->label == label) out.push_back(item->id);
    if (const auto* group = std::get_if<Group>(&item->content)) collect_labelled(group->items, label, out);
  }
}

}  // namespace

CommandResult handle_edit_step_and_repeat(Engine& engine, Value args) {
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  const double dx = arg_f64(args, "dx").value_or(12.0);
  const double dy = arg_f64(args, "dy").value_or(12.0);
  const auto rows = arg_u64(args, "rows");
  const auto columns = arg_u64(args, "columns");
  const std::uint64_t count = std::clamp<std::uint64_t>(arg_u64(args, "count").value_or(1), 1, 1000);
  std::vector<Point> offsets;
  // rows × columns compared without overflow.
  if (rows && columns && (*rows == 0 || *columns <= 1000 / *rows)) {
    for (std::uint64_t r = 0; r < *rows; ++r)
      for (std::uint64_t c = 0; c < *columns; ++c)
        if (r != 0 || c != 0) offsets.push_back({static_cast<double>(c) * dx, static_cast<double>(r) * dy});
  } else {
    for (std::uint64_t k = 1; k <= count; ++k)
      offsets.push_back({static_cast<double>(k) * dx, static_cast<double>(k) * dy});
  }
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    const Document snapshot = clone_document(doc);
    std::vector<Id> list = *ids;
    for (const Point& offset : offsets)
      for (Id id : *ids) {
        auto loc = find_item_location(snapshot, id);
        if (!loc) continue;
        auto made =
            duplicate_items(doc, snapshot, {id}, SpreadRef{loc->list, loc->spread}, offset.x, offset.y);
        if (!made) return Err(command_error_from_doc_error(made.error()));
        list.insert(list.end(), made->begin(), made->end());
      }
    const std::uint64_t created = list.size() - ids->size();
    select_only(selection, std::move(list));
    return count_result("created", created);
  });
}

CommandResult handle_object_arrange(Engine& engine, Value args) {
  const std::string to(json_get_str(args, "to").value_or("front"));
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (Id id : *ids) {
      auto loc = find_item_location(doc, id);
      if (!loc || loc->path.size() != 1) continue;
      Spread* spread = spread_make_mut(doc, loc->list, loc->spread);
      if (!spread) continue;
      const std::size_t u = loc->path.front();
      const std::size_t n = spread->items.size();
      Shared<Item> item = spread->items[u];
      spread->items.erase(spread->items.begin() + static_cast<std::ptrdiff_t>(u));
      std::size_t at = u == 0 ? 0 : u - 1;
      if (to == "back") at = 0;
      if (to == "forward") at = std::min(u + 1, n - 1);
      if (to == "front") at = n - 1;
      spread->items.insert(spread->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    }
    return Value();
  });
}

CommandResult handle_object_bring_to_front(Engine& engine, Value) { return run_arrange(engine, "front"); }
CommandResult handle_object_bring_forward(Engine& engine, Value) { return run_arrange(engine, "forward"); }
CommandResult handle_object_send_backward(Engine& engine, Value) { return run_arrange(engine, "backward"); }
CommandResult handle_object_send_to_back(Engine& engine, Value) { return run_arrange(engine, "back"); }

CommandResult handle_object_group(Engine& engine, Value args) {
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  if (ids->size() < 2) return Err(invalid_params_error("object.group", "select at least two objects"));
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    auto first = find_item_location(doc, ids->front());
    if (!first) return Err(command_error_from_doc_error(DocError::no_such_item(ids->front())));
    const Spread& spread = *spread_list(doc, first->list)[first->spread];
    const std::set<Id> wanted(ids->begin(), ids->end());
    std::vector<Id> collected;
    std::size_t last_index = 0;
    for (std::size_t i = 0; i < spread.items.size(); ++i)
      if (wanted.contains(spread.items[i]->id)) {
        collected.push_back(spread.items[i]->id);
        last_index = i;
      }
    if (collected.empty())
      return Err(invalid_params_error("object.group", "select objects at the top level of one spread"));
    const std::size_t position = last_index + 1 - collected.size();
    const Id layer = item_by_id(doc, collected.front())->layer;
    Group members;
    for (Id id : collected) {
      auto item = detach_item(doc, id);
      if (!item) return Err(command_error_from_doc_error(item.error()));
      members.items.push_back(std::move(*item));
    }
    if (auto ok = require_ids(doc, 1); !ok) return Err(command_error_from_doc_error(ok.error()));
    Item group = new_item(issue_id(doc), layer, Shape::Group, PathData{});
    group.content = std::move(members);
    auto id = insert_item(doc, first->list, first->spread, std::move(group), position);
    if (!id) return Err(command_error_from_doc_error(id.error()));
    select_only(selection, {*id});
    return id_result(*id);
  });
}

CommandResult handle_object_ungroup(Engine& engine, Value args) {
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    std::vector<Id> released;
    for (Id id : *ids) {
      auto loc = find_item_location(doc, id);
      if (!loc || loc->path.size() != 1) continue;
      Spread* spread = spread_make_mut(doc, loc->list, loc->spread);
      const std::size_t at = loc->path.front();
      Shared<Item> group = spread->items[at];
      const auto* content = std::get_if<Group>(&group->content);
      if (!content) continue;
      spread->items.erase(spread->items.begin() + static_cast<std::ptrdiff_t>(at));
      std::size_t n = 0;
      for (const auto& member : content->items) {
        Item copy = *member;
        copy.xf = affine_multiply(group->xf, member->xf);
        released.push_back(copy.id);
        spread->items.insert(spread->items.begin() + static_cast<std::ptrdiff_t>(at + n++),
                             share(std::move(copy)));
      }
    }
    select_only(selection, std::move(released));
    return Value();
  });
}

CommandResult handle_object_lock(Engine& engine, Value args) {
  return set_on_targets(engine, args, true, [](Item& item) { item.locked = true; });
}

CommandResult handle_object_hide(Engine& engine, Value args) {
  return set_on_targets(engine, args, true, [](Item& item) { item.hidden = true; });
}

CommandResult handle_object_unlock_all(Engine& engine, Value) {
  return set_on_top_level(engine, [](Item& item) { item.locked = false; });
}

CommandResult handle_object_show_all(Engine& engine, Value) {
  return set_on_top_level(engine, [](Item& item) { item.hidden = false; });
}

CommandResult handle_object_set_flags(Engine& engine, Value args) {
  const auto hidden = arg_bool(args, "hidden");
  const auto locked = arg_bool(args, "locked");
  const bool clear = hidden == std::optional<bool>(true) || locked == std::optional<bool>(true);
  return set_on_targets(engine, args, clear, [&](Item& item) {
    if (hidden) item.hidden = *hidden;
    if (locked) item.locked = *locked;
  });
}

CommandResult handle_object_rename(Engine& engine, Value args) {
  const std::string name(json_get_str(args, "name").value_or(""));
  return set_on_targets(engine, args, false, [&](Item& item) { item.name = name; });
}

CommandResult handle_object_label(Engine& engine, Value args) {
  const std::string label(json_get_str(args, "label").value_or(""));
  return set_on_targets(engine, args, false, [&](Item& item) { item.label = label; });
}

CommandResult handle_object_set_layer(Engine& engine, Value args) {
  const Id layer = arg_u64(args, "layer").value_or(0);
  return set_on_targets(engine, args, false, [&](Item& item) { item.layer = layer; });
}

CommandResult handle_object_find_by_label(Engine& engine, Value args) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const std::string label(json_get_str(args, "label").value_or(""));
  std::vector<Id> found;
  for (const auto& list : {&slot->document->spreads, &slot->document->parents})
    for (const auto& spread : *list) collect_labelled(spread->items, label, found);
  return ids_result(found);
}

}  // namespace pm
