#include "doc/item.h"

#include <algorithm>

namespace pm {

bool operator==(const Group& a, const Group& b) {
  if (a.items.size() != b.items.size()) return false;
  for (std::size_t i = 0; i < a.items.size(); ++i) {
    const Shared<Item>& x = a.items[i];
    const Shared<Item>& y = b.items[i];
    if (same(x, y)) continue;
    if (!x || !y || !(*x == *y)) return false;
  }
  return true;
}

Item new_item(Id id, std::optional<Id> layer, Shape shape, PathData path) {
  Item it;
  it.id = id;
  it.layer = layer.value_or(0);
  it.shape = shape;
  it.path = std::move(path);
  it.objectStyle = "[None]";
  return it;
}

std::size_t item_group_depth(const Item& item) {
  if (!std::holds_alternative<Group>(item.content)) return 0;
  std::size_t deepest = 0;
  std::vector<std::pair<const Item*, std::size_t>> todo{{&item, 0}};
  while (!todo.empty()) {
    const auto [at, depth] = todo.back();
    todo.pop_back();
    const auto* group = std::get_if<Group>(&at->content);
    if (!group) continue;
    deepest = std::max(deepest, depth + 1);
    for (const Shared<Item>& member : group->items)
      if (member) todo.emplace_back(member.get(), depth + 1);
  }
  return deepest;
}

}  // namespace pm

PM_JSON_INSTANTIATE_VARIANT(pm::Content)
PM_JSON_INSTANTIATE_RECORD(pm::Graphic)
PM_JSON_INSTANTIATE_RECORD(pm::Group)
PM_JSON_INSTANTIATE_RECORD(pm::Item)

namespace pm {

PM_DEFINE_OUT_OF_LINE_COPY(Item)
bool operator==(const Item&, const Item&) = default;

}  // namespace pm
