#include "doc/edit/doc_items.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <unordered_map>
#include <variant>

#include "base/strings.h"

namespace pm {

namespace {

// The item of `id` among `items` and their groups' members, depth first,
// and the indices that lead to it appended to `path`. Walks without
// recursion, whatever the depth of the groups.
const Shared<Item>* find_in(const std::vector<Shared<Item>>& items, Id id,
                            std::vector<std::size_t>* path = nullptr) {
  struct Level {
    const std::vector<Shared<Item>>* items;
    std::size_t next;
  };
  std::vector<Level> stack{{&items, 0}};
  while (!stack.empty()) {
    Level& top = stack.back();
    if (top.next == top.items->size()) {
      stack.pop_back();
      continue;
    }
    const Shared<Item>& item = (*top.items)[top.next++];
    if (item->id == id) {
      if (path)
        for (const Level& level : stack) path->push_back(level.next - 1);
      return &item;
    }
    if (const auto* group = std::get_if<Group>(&item->content)) stack.push_back({&group->items, 0});
  }
  return nullptr;
}

bool find_path_in(const std::vector<Shared<Item>>& items, Id id, std::vector<std::size_t>& path) {
  return find_in(items, id, &path) != nullptr;
}

// Calls fn on `item` and its groups' members, depth first, members in order.
template <class Fn>
void for_each_member(const Item& item, const Fn& fn) {
  std::vector<const Item*> todo{&item};
  while (!todo.empty()) {
    const Item& at = *todo.back();
    todo.pop_back();
    fn(at);
    if (const auto* group = std::get_if<Group>(&at.content))
      for (auto it = group->items.rbegin(); it != group->items.rend(); ++it) todo.push_back(it->get());
  }
}

// Frames of `item` (itself or group members), depth first.
void collect_frames(const Item& item, std::vector<std::pair<Id, Id>>& frames) {
  for_each_member(item, [&](const Item& at) {
    if (const auto* frame = std::get_if<TextFrame>(&at.content)) frames.emplace_back(at.id, frame->story);
  });
}

// The scan the index stands in for: every spread of both lists in order.
std::optional<ItemLocation> scan_item_location(const Document& doc, Id id) {
  for (SpreadList list : {SpreadList::Doc, SpreadList::Parent}) {
    const auto& spreads = spread_list(doc, list);
    for (std::size_t s = 0; s < spreads.size(); ++s) {
      ItemLocation loc{list, s, {}};
      if (spreads[s] && find_path_in(spreads[s]->items, id, loc.path)) return loc;
    }
  }
  return std::nullopt;
}

std::string spread_name(SpreadList list, std::size_t index) {
  return cat(list == SpreadList::Doc ? "Doc(" : "Parent(", index, ")");
}

}  // namespace

const std::vector<Shared<Spread>>& spread_list(const Document& doc, SpreadList list) {
  return list == SpreadList::Doc ? doc.spreads : doc.parents;
}
std::vector<Shared<Spread>>& spread_list(Document& doc, SpreadList list) {
  return list == SpreadList::Doc ? doc.spreads : doc.parents;
}

Spread& spread_make_mut(Shared<Spread>& spread) { return make_mut(spread); }

Spread* spread_make_mut(Document& doc, SpreadList list, std::size_t index) {
  auto& spreads = spread_list(doc, list);
  if (index >= spreads.size()) return nullptr;
  return &make_mut(spreads[index]);
}

Item& item_make_mut(Shared<Item>& item) { return make_mut(item); }
Story& story_make_mut(Shared<Story>& story) { return make_mut(story); }
Story& story_make_mut(Document&, Shared<Story>& story) { return make_mut(story); }

Shared<Story> story_by_id(const Document& doc, Id id) {
  auto it = doc.stories.find(id);
  return it == doc.stories.end() ? nullptr : it->second;
}

Story* story_by_id_mut(Document& doc, Id id) {
  auto it = doc.stories.find(id);
  if (it == doc.stories.end()) return nullptr;
  return &make_mut(it->second);
}

Shared<Item> item_by_id(const Document& doc, Id id) {
  const std::optional<ItemLocation> loc = find_item_location(doc, id);
  if (!loc) return nullptr;
  const std::vector<Shared<Item>>* items = &spread_list(doc, loc->list)[loc->spread]->items;
  for (std::size_t k = 0; k + 1 < loc->path.size(); ++k)
    items = &std::get<Group>((*items)[loc->path[k]]->content).items;
  return (*items)[loc->path.back()];
}

}  // namespace pm

// Every item's location, the first one in scan order where an id repeats:
// each item's place among its siblings and the entry of the group that
// holds it, so that groups of any depth take room in proportion.
struct pm::ItemIndex {
  static constexpr std::uint32_t kTop = ~std::uint32_t{0};
  struct Node {
    SpreadList list;
    std::uint32_t spread, position, parent;
  };
  std::vector<Node> nodes;
  std::unordered_map<Id, std::uint32_t> at;
  // Look-ups it could not answer that a scan did: past a share of its size,
  // it is made afresh (a document being built changes after every look-up).
  mutable std::atomic<std::size_t> stale{0};
};

namespace pm {

namespace {

// Enters the item at `position` of the spread's top-level items and its
// groups' members, depth first, as the full walk would. An id already
// entered keeps its entry unless the new one comes first in scan order.
void enter_items(ItemIndex& index, SpreadList list, std::uint32_t spread,
                 const std::vector<Shared<Item>>& items, std::size_t first, std::size_t end) {
  struct Level {
    const std::vector<Shared<Item>>* items;
    std::size_t next, end;
    std::uint32_t node;  // the group's entry
  };
  std::vector<Level> stack{{&items, first, end, ItemIndex::kTop}};
  while (!stack.empty()) {
    Level& top = stack.back();
    if (top.next == top.end) {
      stack.pop_back();
      continue;
    }
    const std::size_t position = top.next++;
    const Shared<Item>& item = (*top.items)[position];
    if (!item) continue;
    const auto node = static_cast<std::uint32_t>(index.nodes.size());
    index.nodes.push_back({list, spread, static_cast<std::uint32_t>(position), top.node});
    const auto [entry, fresh] = index.at.try_emplace(item->id, node);
    if (!fresh) {
      const ItemIndex::Node& held = index.nodes[entry->second];
      if (std::pair{list, spread} < std::pair{held.list, held.spread}) entry->second = node;
    }
    if (const auto* group = std::get_if<Group>(&item->content))
      stack.push_back({&group->items, 0, group->items.size(), node});
  }
}

std::shared_ptr<const ItemIndex> build_item_index(const Document& doc) {
  auto index = std::make_shared<ItemIndex>();
  for (SpreadList list : {SpreadList::Doc, SpreadList::Parent}) {
    const auto& spreads = spread_list(doc, list);
    for (std::size_t s = 0; s < spreads.size(); ++s)
      if (spreads[s])
        enter_items(*index, list, static_cast<std::uint32_t>(s), spreads[s]->items, 0,
                    spreads[s]->items.size());
  }
  return index;
}

// Enters the item just put in front of the spread's items, when the index
// belongs to this document alone: copies share it, and one that another
// snapshot holds may be read by another thread.
void index_added_item(const Document& doc, SpreadList list, std::size_t spread, std::size_t position) {
  const std::shared_ptr<const ItemIndex> index = doc.itemIndex.load();
  // One count is the document's, one this look's.
  if (!index || index.use_count() != 2) return;
  const auto& items = spread_list(doc, list)[spread]->items;
  enter_items(const_cast<ItemIndex&>(*index), list, static_cast<std::uint32_t>(spread), items, position,
              position + 1);
}

// What the index says of the id, when the document still holds that item
// there.
std::optional<ItemLocation> indexed_location(const Document& doc, const ItemIndex& index, Id id) {
  const auto found = index.at.find(id);
  if (found == index.at.end()) return std::nullopt;
  const ItemIndex::Node& leaf = index.nodes[found->second];
  const auto& spreads = spread_list(doc, leaf.list);
  if (leaf.spread >= spreads.size() || !spreads[leaf.spread]) return std::nullopt;
  ItemLocation loc{leaf.list, leaf.spread, {}};
  for (std::uint32_t n = found->second; n != ItemIndex::kTop; n = index.nodes[n].parent)
    loc.path.push_back(index.nodes[n].position);
  std::reverse(loc.path.begin(), loc.path.end());
  const std::vector<Shared<Item>>* items = &spreads[leaf.spread]->items;
  const Item* item = nullptr;
  for (const std::size_t i : loc.path) {
    if (!items || i >= items->size() || !(*items)[i]) return std::nullopt;
    item = (*items)[i].get();
    const auto* group = std::get_if<Group>(&item->content);
    items = group ? &group->items : nullptr;
  }
  if (!item || item->id != id) return std::nullopt;
  return loc;
}

}  // namespace

std::optional<ItemLocation> find_item_location(const Document& doc, Id id) {
  std::shared_ptr<const ItemIndex> index = doc.itemIndex.load();
  if (index) {
    if (auto loc = indexed_location(doc, *index, id)) return loc;
    // An index made before the document changed: a scan answers.
    std::optional<ItemLocation> scanned = scan_item_location(doc, id);
    if (!scanned || ++index->stale < 4 + index->at.size() / 32) return scanned;
  }
  index = build_item_index(doc);
  doc.itemIndex.store(index);
  return indexed_location(doc, *index, id);
}

std::optional<std::vector<std::size_t>> find_item_path(const std::vector<Shared<Item>>& items, Id id) {
  std::vector<std::size_t> path;
  if (find_path_in(items, id, path)) return path;
  return std::nullopt;
}

Item* item_by_id_mut(Document& doc, Id id) {
  const auto loc = find_item_location(doc, id);
  if (!loc) return nullptr;
  Spread& spread = make_mut(spread_list(doc, loc->list)[loc->spread]);
  std::vector<Shared<Item>>* items = &spread.items;
  Item* item = nullptr;
  for (std::size_t index : loc->path) {
    item = &make_mut((*items)[index]);
    if (auto* group = std::get_if<Group>(&item->content)) items = &group->items;
  }
  return item;
}

std::optional<Id> top_level_item_id(const Document& doc, Id id) {
  const auto loc = find_item_location(doc, id);
  if (!loc) return std::nullopt;
  return spread_list(doc, loc->list)[loc->spread]->items[loc->path.front()]->id;
}

void collect_item_ids(const Item& item, std::vector<Id>& out) {
  for_each_member(item, [&](const Item& at) { out.push_back(at.id); });
}

std::vector<Id> outermost_item_ids(const Document& doc, const std::vector<Id>& ids) {
  const std::set<Id> listed(ids.begin(), ids.end());
  std::set<Id> kept;
  std::vector<Id> out;
  for (Id id : ids) {
    if (kept.contains(id)) continue;
    bool inside = false;
    if (const auto loc = find_item_location(doc, id)) {
      const std::vector<Shared<Item>>* level = &spread_list(doc, loc->list)[loc->spread]->items;
      for (std::size_t depth = 0; depth + 1 < loc->path.size() && !inside; ++depth) {
        const Item& holder = *(*level)[loc->path[depth]];
        inside = listed.contains(holder.id);
        level = &std::get<Group>(holder.content).items;
      }
    }
    if (inside) continue;
    kept.insert(id);
    out.push_back(id);
  }
  return out;
}

DocResult<Id> insert_item(Document& doc, SpreadList list, std::size_t spread, Item item,
                          std::optional<std::size_t> position) {
  Spread* target = spread_make_mut(doc, list, spread);
  if (!target) return Err(DocError::msg(cat("no spread ", spread_name(list, spread))));
  const Id id = item.id;
  const std::size_t at = std::min(position.value_or(target->items.size()), target->items.size());
  const bool in_front = at == target->items.size();
  target->items.insert(target->items.begin() + static_cast<std::ptrdiff_t>(at), share(std::move(item)));
  // An item put in front moves no other, so the index takes it in place;
  // one put lower leaves those after it to the index's own checks.
  if (in_front) index_added_item(doc, list, spread, at);
  return id;
}

namespace {

// Takes the item at `loc` out of its list (spread or group), making unique
// what lies on the way.
Shared<Item> take_out(Document& doc, const ItemLocation& loc) {
  Spread& spread = make_mut(spread_list(doc, loc.list)[loc.spread]);
  std::vector<Shared<Item>>* items = &spread.items;
  for (std::size_t k = 0; k + 1 < loc.path.size(); ++k) {
    Item& group = make_mut((*items)[loc.path[k]]);
    items = &std::get<Group>(group.content).items;
  }
  const auto at = items->begin() + static_cast<std::ptrdiff_t>(loc.path.back());
  Shared<Item> out = std::move(*at);
  items->erase(at);
  return out;
}

}  // namespace

DocResult<Shared<Item>> remove_item(Document& doc, Id id) {
  const auto loc = find_item_location(doc, id);
  if (!loc) return Err(DocError::no_such_item(id));
  Shared<Item> removed = take_out(doc, *loc);
  if (const std::optional<Id> missing = leave_threads(doc, *removed))
    return Err(DocError::no_such_story(*missing));
  return removed;
}

std::optional<Id> leave_threads(Document& doc, const Item& item) {
  std::vector<std::pair<Id, Id>> frames;
  collect_frames(item, frames);
  std::optional<Id> missing;
  for (const auto& [frame, story_id] : frames) {
    auto it = doc.stories.find(story_id);
    if (it == doc.stories.end()) {
      if (!missing) missing = story_id;
      continue;
    }
    if (std::find(it->second->frames.begin(), it->second->frames.end(), frame) == it->second->frames.end())
      continue;
    Story& story = make_mut(it->second);
    std::erase(story.frames, frame);
    if (story.frames.empty()) doc.stories.erase(it);
  }
  return missing;
}

DocResult<Shared<Item>> detach_item(Document& doc, Id id) {
  const auto loc = find_item_location(doc, id);
  if (!loc) return Err(DocError::no_such_item(id));
  if (loc->path.size() > 1) return Err(DocError::msg("nested items can't be detached"));
  return take_out(doc, *loc);
}

std::string_view item_kind_name(const Item& item) {
  if (std::holds_alternative<TextFrame>(item.content)) return "text frame";
  if (std::holds_alternative<Graphic>(item.content)) return "image";
  if (std::holds_alternative<Group>(item.content)) return "group";
  switch (item.shape) {
    case Shape::Rectangle:
      return "rectangle";
    case Shape::Oval:
      return "ellipse";
    case Shape::Polygon:
      return "polygon";
    case Shape::GraphicLine:
      return "line";
    default:
      return "path";
  }
}

}  // namespace pm
