#include "engine/cmd/shared/snippet_doc.h"

#include <algorithm>
#include <set>
#include <utility>
#include <variant>
#include <vector>

#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "format/project.h"

namespace pm {

Result<Document, CommandError> build_snippet_document(const Engine& engine) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Document& doc = *slot->document;
  Document snippet = clone_document(doc);

  std::vector<Shared<Item>> copied;
  // An item listed twice, or inside a group also listed, is copied once:
  // its id twice over is a file the reader refuses.
  for (Id id : outermost_item_ids(doc, slot->selection.items)) {
    auto loc = find_item_location(doc, id);
    Shared<Item> item = item_by_id(doc, id);
    if (!loc || !item) continue;
    if (loc->path.size() > 1) {
      // A group member stands on its own now: keep its place on the page.
      Item top = *item;
      top.xf = affine_multiply(item_world_transform(doc, *loc), top.xf);
      item = share(std::move(top));
    }
    copied.push_back(std::move(item));
  }
  for (auto* list : {&snippet.spreads, &snippet.parents})
    for (auto& spread : *list)
      if (!spread->items.empty()) spread_make_mut(spread).items.clear();
  if (!snippet.spreads.empty())
    spread_make_mut(snippet.spreads.front()).items = copied;
  else
    copied.clear();

  std::set<Id> frames;
  std::set<Id> assets;
  std::set<Id> items;
  auto collect = [&](auto& self, const Item& item) -> void {
    items.insert(item.id);
    if (std::holds_alternative<TextFrame>(item.content)) frames.insert(item.id);
    if (item.media && item.media->poster) assets.insert(*item.media->poster);
    if (const auto* graphic = std::get_if<Graphic>(&item.content)) assets.insert(graphic->asset);
    if (const auto* group = std::get_if<Group>(&item.content))
      for (const auto& member : group->items) self(self, *member);
  };
  for (const auto& item : copied) collect(collect, *item);
  // What the kept stories show comes too: pictures in cells and notes, and
  // anchored items with their own stories.
  auto collect_story = [&](auto& self, const Story& story) -> void {
    for (const auto& object : story.objects) collect(collect, object->item);
    for (const auto& [id, table] : story.tables)
      for (const Cell& cell : table->cells) {
        if (cell.graphic) assets.insert(cell.graphic->asset);
        self(self, cell.text);
      }
    for (const auto* notes : {&story.notes, &story.endnotes})
      for (const auto& note : *notes) self(self, note->text);
  };
  std::set<Id> kept;
  for (bool more = true; more;) {
    more = false;
    for (const auto& [id, story] : snippet.stories) {
      if (kept.contains(id)) continue;
      const auto& story_frames = story->frames;
      if (std::none_of(story_frames.begin(), story_frames.end(), [&](Id f) { return frames.contains(f); }))
        continue;
      kept.insert(id);
      collect_story(collect_story, *story);
      more = true;
    }
  }

  for (auto it = snippet.stories.begin(); it != snippet.stories.end();) {
    if (!kept.contains(it->first)) {
      it = snippet.stories.erase(it);
      continue;
    }
    const auto& story_frames = it->second->frames;
    if (!std::all_of(story_frames.begin(), story_frames.end(), [&](Id f) { return frames.contains(f); })) {
      Story& story = story_make_mut(it->second);
      std::erase_if(story.frames, [&](Id f) { return !frames.contains(f); });
    }
    ++it;
  }
  std::erase_if(snippet.assets, [&](const auto& entry) { return !assets.contains(entry.first); });
  // The links of what was copied go with it; the others stay.
  std::erase_if(snippet.hyperlinks, [&](const Hyperlink& link) {
    if (const auto* on_item = std::get_if<HyperlinkSourceItem>(&link.source))
      return !items.contains(on_item->id);
    const auto* on_text = std::get_if<HyperlinkSourceText>(&link.source);
    return !on_text || !snippet.stories.contains(on_text->story);
  });
  snippet.bookmarks.clear();
  return snippet;
}

Result<std::string, CommandError> snippet_to_project_bytes(const Engine& engine) {
  auto snippet = build_snippet_document(engine);
  if (!snippet) return Err(snippet.error());
  auto bytes = write_project(*snippet);
  if (!bytes) return Err(CommandError::msg(bytes.error().message()));
  return std::move(*bytes);
}

}  // namespace pm
