#include "engine/duplicate_items.h"

#include <algorithm>
#include <map>

#include "doc/edit/doc_items.h"

namespace pm {

namespace {

struct Copier {
  Document& target;
  const Document& source;
  std::map<Id, Id> stories;  // source story -> its copy in the target

  std::uint64_t ids_needed(const Item& item) const {
    std::uint64_t n = 1;
    if (const auto* frame = std::get_if<TextFrame>(&item.content)) {
      ++n;  // at most one story each, with its anchored items
      if (Shared<Story> story = story_by_id(source, frame->story))
        for (const auto& object : story->objects) n += ids_needed(object->item);
    }
    if (const auto* group = std::get_if<Group>(&item.content))
      for (const auto& member : group->items) n += ids_needed(*member);
    return n;
  }

  // The item with fresh ids throughout; its story and asset brought along.
  Item copy(const Item& original) {
    Item item = original;
    item.id = issue_id(target);
    if (auto* frame = std::get_if<TextFrame>(&item.content)) {
      auto [it, fresh] = stories.try_emplace(frame->story, 0);
      if (fresh) {
        Story story;
        if (Shared<Story> from = story_by_id(source, frame->story)) story = *from;
        story.id = issue_id(target);
        story.frames.clear();
        it->second = story.id;
        // The copied story's anchored items are new items too: they take
        // fresh ids rather than repeat the originals'.
        for (auto& object : story.objects) {
          AnchoredObject renumbered = *object;
          renumbered.item = copy(renumbered.item);
          object = share(std::move(renumbered));
        }
        target.stories.insert_or_assign(story.id, share(std::move(story)));
      }
      frame->story = it->second;
      Story* story = story_by_id_mut(target, it->second);
      story->frames.push_back(item.id);
    } else if (const auto* graphic = std::get_if<Graphic>(&item.content)) {
      if (!target.assets.contains(graphic->asset))
        if (auto asset = source.assets.find(graphic->asset); asset != source.assets.end()) {
          target.assets.insert_or_assign(asset->first, asset->second);
          // Ids issued later stay above the one brought, as the reader wants.
          target.nextId = std::max(target.nextId, asset->first);
        }
    } else if (auto* group = std::get_if<Group>(&item.content)) {
      for (auto& member : group->items) member = share(copy(*member));
    }
    return item;
  }
};

}  // namespace

DocResult<std::vector<Item>> copy_items(Document& target, const Document& source, const std::vector<Id>& ids,
                                        double dx, double dy) {
  Copier copier{target, source, {}};
  std::vector<Shared<Item>> originals;
  std::uint64_t needed = 0;
  for (Id id : ids)
    if (Shared<Item> item = item_by_id(source, id)) {
      needed += copier.ids_needed(*item);
      originals.push_back(std::move(item));
    }
  if (auto ok = require_ids(target, needed); !ok) return Err(ok.error());
  const Id first_layer = target.layers.empty() ? 0 : target.layers.front().id;
  std::vector<Item> out;
  out.reserve(originals.size());
  for (const auto& original : originals) {
    Item item = copier.copy(*original);
    item.xf.e += dx;
    item.xf.f += dy;
    const bool has_layer = std::any_of(target.layers.begin(), target.layers.end(),
                                       [&](const Layer& layer) { return layer.id == item.layer; });
    if (!has_layer) item.layer = first_layer;
    out.push_back(std::move(item));
  }
  return out;
}

DocResult<std::vector<Id>> duplicate_items(Document& target, const Document& source,
                                           const std::vector<Id>& ids, SpreadRef spread, double dx,
                                           double dy) {
  auto copies = copy_items(target, source, ids, dx, dy);
  if (!copies) return Err(copies.error());
  std::vector<Id> out;
  out.reserve(copies->size());
  for (Item& item : *copies) {
    auto inserted = insert_item(target, spread.kind, spread.index, std::move(item));
    if (!inserted) return Err(inserted.error());
    out.push_back(*inserted);
  }
  return out;
}

}  // namespace pm
