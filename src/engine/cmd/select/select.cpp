#include "engine/cmd/select/select.h"

#include <algorithm>
#include <array>

#include "doc/edit/doc_items.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "geom/shapes.h"

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kSelectMenu[] = {"Object", "Select"};
constexpr std::string_view kConvertMenu[] = {"Object", "Convert Shape"};

// Makes the one item the whole selection.
Value select_one(DocSlot& slot, Id id, bool content = false) {
  slot.selection = Selection{};
  slot.selection.items = {id};
  slot.selection.content = content;
  bump_revision(slot);
  return id_result(id);
}

enum class Stacking { FirstAbove, NextAbove, NextBelow, LastBelow };

CommandResult select_by_stacking(Engine& engine, Stacking mode) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Document& doc = *slot->document;
  const Spread* spread = nullptr;
  std::optional<Id> current;
  if (!slot->selection.items.empty())
    if (auto loc = find_item_location(doc, slot->selection.items.front())) {
      spread = spread_list(doc, loc->list)[loc->spread].get();
      current = spread->items[loc->path.front()]->id;
    }
  if (!spread) {
    if (!doc.spreads.empty())
      spread = doc.spreads.front().get();
    else if (!doc.parents.empty())
      spread = doc.parents.front().get();
    else
      return Err(invalid_params_error("select", "no spread"));
  }
  // Back to front: the last layer of the list is the back one.
  std::vector<Id> stack;
  for (auto layer = doc.layers.rbegin(); layer != doc.layers.rend(); ++layer) {
    if (!layer->visible || layer->locked) continue;
    for (const auto& item : spread->items)
      if (item->layer == layer->id && !item->hidden && !item->locked) stack.push_back(item->id);
  }
  if (stack.empty()) return Value();
  const std::size_t last = stack.size() - 1;
  std::optional<std::size_t> at;
  if (current)
    if (auto it = std::find(stack.begin(), stack.end(), *current); it != stack.end())
      at = static_cast<std::size_t>(it - stack.begin());
  std::size_t pick = 0;
  switch (mode) {
    case Stacking::FirstAbove:
      pick = last;
      break;
    case Stacking::NextAbove:
      pick = at ? std::min(*at + 1, last) : 0;
      break;
    case Stacking::NextBelow:
      pick = at ? (*at == 0 ? 0 : *at - 1) : last;
      break;
    case Stacking::LastBelow:
      pick = 0;
      break;
  }
  return select_one(*slot, stack[pick]);
}

CommandResult handle_select_first_above(Engine& engine, Value) {
  return select_by_stacking(engine, Stacking::FirstAbove);
}
CommandResult handle_select_next_above(Engine& engine, Value) {
  return select_by_stacking(engine, Stacking::NextAbove);
}
CommandResult handle_select_next_below(Engine& engine, Value) {
  return select_by_stacking(engine, Stacking::NextBelow);
}
CommandResult handle_select_last_below(Engine& engine, Value) {
  return select_by_stacking(engine, Stacking::LastBelow);
}

// The group holding the item at the location, and the item's index in it;
// none for a top-level item or a path that does not lead through groups.
std::optional<std::pair<const Item*, std::size_t>> parent_group(const Document& doc,
                                                                const ItemLocation& loc) {
  if (loc.path.size() < 2) return std::nullopt;
  const auto& spreads = spread_list(doc, loc.list);
  if (loc.spread >= spreads.size()) return std::nullopt;
  const std::vector<Shared<Item>>* items = &spreads[loc.spread]->items;
  const Item* parent = nullptr;
  for (std::size_t step = 0; step + 1 < loc.path.size(); ++step) {
    if (loc.path[step] >= items->size()) return std::nullopt;
    parent = (*items)[loc.path[step]].get();
    const auto* group = std::get_if<Group>(&parent->content);
    if (!group) return std::nullopt;
    items = &group->items;
  }
  if (loc.path.back() >= items->size()) return std::nullopt;
  return std::pair{parent, loc.path.back()};
}

CommandResult handle_select_container(Engine& engine, Value) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  if (slot->selection.items.empty()) return Value();
  const Id first = slot->selection.items.front();
  if (slot->selection.content) return select_one(*slot, first);
  auto loc = find_item_location(*slot->document, first);
  if (!loc) return Value();
  auto parent = parent_group(*slot->document, *loc);
  if (!parent) return Value();
  return select_one(*slot, parent->first->id);
}

CommandResult handle_select_content(Engine& engine, Value) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  if (slot->selection.items.empty()) return Value();
  const Shared<Item> item = item_by_id(*slot->document, slot->selection.items.front());
  if (!item) return Value();
  if (std::holds_alternative<Graphic>(item->content)) return select_one(*slot, item->id, true);
  if (const auto* group = std::get_if<Group>(&item->content); group && !group->items.empty())
    return select_one(*slot, group->items.front()->id);
  return Value();
}

CommandResult select_in_group(Engine& engine, int step) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  if (slot->selection.items.empty()) return Value();
  auto loc = find_item_location(*slot->document, slot->selection.items.front());
  if (!loc) return Value();
  auto parent = parent_group(*slot->document, *loc);
  if (!parent) return Value();
  const auto& members = std::get<Group>(parent->first->content).items;
  const auto m = static_cast<long long>(members.size());
  const long long index = ((static_cast<long long>(parent->second) - step) % m + m) % m;
  return select_one(*slot, members[static_cast<std::size_t>(index)]->id);
}

CommandResult handle_select_next_in_group(Engine& engine, Value) { return select_in_group(engine, 1); }
CommandResult handle_select_previous_in_group(Engine& engine, Value) { return select_in_group(engine, -1); }

void set_corners(Item& item, CornerShape shape, double size) {
  for (Corner& corner : item.corners.corners) corner = Corner{shape, size};
}

CommandResult handle_object_convert_shape(Engine& engine, Value args) {
  const auto to = json_get_str(args, "to");
  if (!to) return Err(invalid_params_error("object.convertShape", "`to` required"));
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  const std::uint32_t sides = prefs_polygon_sides(engine.prefs);
  const double inset = prefs_star_inset(engine.prefs);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    std::uint64_t changed = 0;
    for (Id id : *ids) {
      Shared<Item> found = item_by_id(doc, id);
      if (!found || found->shape == Shape::Group) continue;
      Item* item = item_by_id_mut(doc, id);
      if (auto ok = convert_item_shape(*item, *to, sides, inset); !ok)
        return Err(invalid_params_error("object.convertShape", ok.error().message));
      ++changed;
    }
    json::Object out;
    out.insert_or_assign("changed", Value(changed));
    return Value(std::move(out));
  });
}

}  // namespace

Result<void> convert_item_shape(Item& item, std::string_view to, std::uint32_t sides, double inset) {
  const Rect box = path_bounds(item.path).value_or(Rect{});
  const double w = box.x1 - box.x0;
  const double h = box.y1 - box.y0;
  const double corner = std::min(12.0, std::max(1.0, std::min(w, h) / 6));
  const bool text_frame = std::holds_alternative<TextFrame>(item.content);

  auto outline = [&](PathData path, Shape shape) {
    item.path = std::move(path);
    item.shape = shape;
    set_corners(item, CornerShape::None, 0);
  };
  auto rectangle = [&](CornerShape shape) {
    item.path = rect_path(box);
    item.shape = Shape::Rectangle;
    set_corners(item, shape, shape == CornerShape::None ? 0.0 : corner);
  };
  auto closing = [&](bool closed) {
    for (SubPath& sub : item.path.subpaths) sub.closed = closed;
    item.shape = Shape::Path;
  };
  if (to == "rectangle")
    rectangle(CornerShape::None);
  else if (to == "roundedRectangle")
    rectangle(CornerShape::Rounded);
  else if (to == "beveledRectangle")
    rectangle(CornerShape::Bevel);
  else if (to == "inverseRoundedRectangle")
    rectangle(CornerShape::InverseRounded);
  else if (to == "ellipse")
    outline(ellipse_path(box), Shape::Oval);
  else if (to == "triangle")
    outline(polygon_in_box(box, 3, 0), Shape::Polygon);
  else if (to == "polygon")
    outline(polygon_in_box(box, sides, inset), Shape::Polygon);
  else if (to == "line" || to == "orthogonalLine") {
    if (text_frame) return Err("a text frame can't become a line");
    Point a{box.x0, box.y0};
    Point b{box.x1, box.y1};
    if (to == "orthogonalLine") {
      if (w >= h)
        a = {box.x0, (box.y0 + box.y1) / 2}, b = {box.x1, (box.y0 + box.y1) / 2};
      else
        a = {(box.x0 + box.x1) / 2, box.y0}, b = {(box.x0 + box.x1) / 2, box.y1};
    }
    outline(line_path(a, b), Shape::GraphicLine);
  } else if (to == "openPath") {
    if (text_frame) return Err("a text frame needs a closed path");
    closing(false);
  } else if (to == "closedPath") {
    closing(true);
  } else {
    return Err(std::string("unknown shape `") + std::string(to) + "`");
  }
  return {};
}

std::vector<CommandSpec> register_select_commands() {
  return {
      // clang-format off
      {"Cmd+Alt+Shift+]", "select.firstAbove", "First Object Above", kSelectMenu,
       "{} — the frontmost object on the spread (layers included)", require_document,
       handle_select_first_above, true, false},
      {"Cmd+Alt+]", "select.nextAbove", "Next Object Above", kSelectMenu, "{}", require_document,
       handle_select_next_above, true, false},
      {"Cmd+Alt+[", "select.nextBelow", "Next Object Below", kSelectMenu, "{}", require_document,
       handle_select_next_below, true, false},
      {"Cmd+Alt+Shift+[", "select.lastBelow", "Last Object Below", kSelectMenu,
       "{} — the backmost object on the spread", require_document, handle_select_last_below, true, false},
      {std::nullopt, "select.container", "Container", kSelectMenu,
       "{} — the group or frame holding the selection", require_selection, handle_select_container, true,
       false},
      {std::nullopt, "select.content", "Content", kSelectMenu,
       "{} — the graphic in a frame, or the first object in a group", require_selection,
       handle_select_content, true, false},
      {std::nullopt, "select.nextInGroup", "Next Object in Group", kSelectMenu, "{}", require_selection,
       handle_select_next_in_group, true, false},
      {std::nullopt, "select.previousInGroup", "Previous Object in Group", kSelectMenu, "{}",
       require_selection, handle_select_previous_in_group, true, false},
      {std::nullopt, "object.convertShape", "Convert Shape", kConvertMenu,
       "{to: "
       // clang-format on
       "rectangle|roundedRectangle|beveledRectangle|inverseRoundedRectangle|ellipse|triangle|polygon|line|"
       "orthogonalLine|openPath|closedPath, ids?}",
       require_selection, handle_object_convert_shape, true, true},
  };
}

}  // namespace pm
