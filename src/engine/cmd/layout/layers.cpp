// Layers: creating, setting, deleting, merging and reordering them, hiding
// or locking the others, the active layer and selecting a layer's items.

#include <algorithm>
#include <array>
#include <set>

#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/layout/layout.h"
#include "engine/cmd/layout/layout_common.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

namespace {

using json::Value;

// The colours new layers take in turn.
constexpr std::array<std::array<std::uint8_t, 3>, 16> kLayerColors{{
    {43, 155, 255},   // Light Blue
    {255, 0, 0},      // Red
    {79, 255, 79},    // Green
    {0, 0, 255},      // Blue
    {255, 255, 79},   // Yellow
    {255, 79, 255},   // Magenta
    {0, 255, 255},    // Cyan
    {128, 128, 128},  // Gray
    {0, 0, 0},        // Black
    {255, 102, 0},    // Orange
    {0, 84, 0},       // Dark Green
    {0, 153, 153},    // Teal
    {204, 153, 102},  // Tan
    {153, 51, 0},     // Brown
    {153, 51, 255},   // Violet
    {255, 153, 0},    // Gold
}};

// A layer id argument: a non-negative integer, else 0 (which names no layer).
Id layer_arg(const json::Value& args, std::string_view key) {
  return layout_cmd::arg_u64(args, key).value_or(0);
}

bool has_layer(const Document& doc, Id id) {
  return std::any_of(doc.layers.begin(), doc.layers.end(), [&](const Layer& l) { return l.id == id; });
}

std::vector<Id> item_ids_on_layer(const Document& doc, Id layer) {
  std::vector<Id> out;
  for (SpreadList list : {SpreadList::Doc, SpreadList::Parent})
    for (const auto& spread : spread_list(doc, list))
      for (const auto& item : spread->items)
        if (item->layer == layer) out.push_back(item->id);
  return out;
}

std::vector<Id> unlocked_item_ids_on_layer(const Document& doc, Id layer) {
  std::vector<Id> out;
  for (const auto& spread : doc.spreads)
    for (const auto& item : spread->items)
      if (item->layer == layer && !item->locked) out.push_back(item->id);
  return out;
}

std::set<Id> used_layer_ids(const Document& doc) {
  std::set<Id> out;
  for (SpreadList list : {SpreadList::Doc, SpreadList::Parent})
    for (const auto& spread : spread_list(doc, list))
      for (const auto& item : spread->items) out.insert(item->layer);
  return out;
}

// After layers went away the active layer names one that still exists, so
// that new objects never land on a missing layer.
void keep_active_layer(Engine& engine) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return;
  const auto& layers = slot->document->layers;
  if (!has_layer(*slot->document, slot->active_layer))
    slot->active_layer = layers.empty() ? 0 : layers.front().id;
}

}  // namespace

CommandResult handle_layer_move(Engine& engine, json::Value args) {
  const Id id = layer_arg(args, "id");
  const std::uint64_t to = layout_cmd::arg_u64(args, "to").value_or(0);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    auto& layers = doc.layers;
    const auto it = std::find_if(layers.begin(), layers.end(), [&](const Layer& l) { return l.id == id; });
    if (it == layers.end()) return Err(invalid_params_error("layer.move", "no such layer"));
    Layer layer = *it;
    layers.erase(it);
    const std::size_t at = static_cast<std::size_t>(std::min<std::uint64_t>(to, layers.size()));
    layers.insert(layers.begin() + static_cast<std::ptrdiff_t>(at), std::move(layer));
    return Value();
  });
}

CommandResult handle_layer_select_items(Engine& engine, json::Value args) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  Selection selection;
  selection.items = unlocked_item_ids_on_layer(*slot->document, layer_arg(args, "id"));
  slot->selection = std::move(selection);
  ++slot->revision;
  return Value();
}

CommandResult handle_layer_new(Engine& engine, json::Value args) {
  const Value* name_arg = args.find("name");
  Id made = 0;
  auto result = edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    if (auto room = require_ids(doc, 1); !room) return Err(command_error_from_doc_error(room.error()));
    const std::size_t k = doc.layers.size();
    Layer layer;
    layer.id = issue_id(doc);
    layer.name = name_arg && name_arg->is_string() ? name_arg->as_string() : "Layer " + std::to_string(k + 1);
    layer.color = kLayerColors[k % kLayerColors.size()];
    doc.layers.insert(doc.layers.begin(), layer);
    made = layer.id;
    json::Object o;
    o.insert_or_assign("id", Value(made));
    return Value(std::move(o));
  });
  if (result) engine.active_slot()->active_layer = made;
  return result;
}

CommandResult handle_layer_set(Engine& engine, json::Value args) {
  const Id id = layer_arg(args, "id");
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    const auto it =
        std::find_if(doc.layers.begin(), doc.layers.end(), [&](const Layer& l) { return l.id == id; });
    if (it == doc.layers.end()) return Err(invalid_params_error("layer.set", "no such layer"));
    if (!args.is_object()) return Value();
    if (const Value* v = args.find("name"); v && v->is_string()) it->name = v->as_string();
    if (auto v = arg_bool(args, "visible")) it->visible = *v;
    if (auto v = arg_bool(args, "locked")) it->locked = *v;
    if (auto v = arg_bool(args, "printable")) it->printable = *v;
    if (const Value* v = args.find("color"); v && v->is_array() && v->as_array().size() == 3) {
      const auto& a = v->as_array();
      const bool bytes = std::all_of(a.begin(), a.end(), [](const Value& c) {
        return c.kind() == json::Kind::U64 && c.as_u64() <= 255;
      });
      if (bytes)
        for (std::size_t i = 0; i < 3; ++i) it->color[i] = static_cast<std::uint8_t>(a[i].as_u64());
    }
    return Value();
  });
}

CommandResult handle_layer_delete(Engine& engine, json::Value args) {
  const Id id = layer_arg(args, "id");
  auto result = edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    if (doc.layers.size() < 2)
      return Err(invalid_params_error("layer.delete", "a document needs at least one layer"));
    for (Id item : item_ids_on_layer(doc, id)) (void)remove_item(doc, item);
    std::erase_if(doc.layers, [&](const Layer& l) { return l.id == id; });
    selection = Selection{};
    return Value();
  });
  if (result) keep_active_layer(engine);
  return result;
}

CommandResult handle_layer_merge(Engine& engine, json::Value args) {
  std::vector<Id> ids;
  if (const Value* v = args.find("ids"); v && v->is_array()) ids = json_array_u64s(*v);
  std::optional<Id> into = layout_cmd::arg_u64(args, "into");
  if (!into) {
    if (ids.empty()) return Err(invalid_params_error("layer.merge", "no layers"));
    into = ids.front();
  }
  auto result = edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    if (!has_layer(doc, *into) ||
        !std::all_of(ids.begin(), ids.end(), [&](Id l) { return has_layer(doc, l); }))
      return Err(invalid_params_error("layer.merge", "no such layer"));
    std::vector<Id> others;
    for (Id l : ids)
      if (l != *into) others.push_back(l);
    const auto merged = [&](Id l) { return std::find(others.begin(), others.end(), l) != others.end(); };
    for (SpreadList list : {SpreadList::Doc, SpreadList::Parent})
      for (auto& shared : spread_list(doc, list)) {
        const bool touched = std::any_of(shared->items.begin(), shared->items.end(),
                                         [&](const auto& i) { return merged(i->layer); });
        if (!touched) continue;
        for (auto& item : spread_make_mut(shared).items)
          if (merged(item->layer)) item_make_mut(item).layer = *into;
      }
    std::erase_if(doc.layers, [&](const Layer& l) { return merged(l.id); });
    return count_result("merged", others.size());
  });
  if (result) keep_active_layer(engine);
  return result;
}

CommandResult handle_layer_delete_unused(Engine& engine, json::Value) {
  auto result = edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    const std::size_t before = doc.layers.size();
    const std::set<Id> used = used_layer_ids(doc);
    std::vector<Layer> kept;
    for (const Layer& l : doc.layers)
      if (used.count(l.id)) kept.push_back(l);
    // A document keeps at least one layer, also when no item names a
    // layer that exists: then the top layer stays.
    if (kept.empty() && !doc.layers.empty()) kept.push_back(doc.layers.front());
    doc.layers = std::move(kept);
    return count_result("deleted", before - doc.layers.size());
  });
  if (result) keep_active_layer(engine);
  return result;
}

CommandResult handle_layer_others(Engine& engine, json::Value args) {
  const Id id = layer_arg(args, "id");
  const bool hide = arg_bool(args, "hide").value_or(false);
  const bool lock = arg_bool(args, "lock").value_or(false);
  const bool show = arg_bool(args, "show").value_or(false);
  const bool unlock = arg_bool(args, "unlock").value_or(false);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (Layer& l : doc.layers) {
      if (show) l.visible = true;
      if (unlock) l.locked = false;
      if (l.id != id) {
        if (hide) l.visible = false;
        if (lock) l.locked = true;
      }
    }
    return Value();
  });
}

CommandResult handle_layer_activate(Engine& engine, json::Value args) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Id id = layer_arg(args, "id");
  if (!has_layer(*slot->document, id)) return Err(invalid_params_error("layer.activate", "no such layer"));
  slot->active_layer = id;
  ++slot->revision;
  return Value();
}

}  // namespace pm
