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

SnippetMaker::SnippetMaker(const Document& doc) : doc_(doc), empty_(clone_document(doc)) {
  for (auto* list : {&empty_.spreads, &empty_.parents})
    for (auto& spread : *list)
      if (!spread->items.empty()) spread_make_mut(spread).items.clear();
  empty_.stories.clear();
  empty_.assets.clear();
  empty_.hyperlinks.clear();
  empty_.bookmarks.clear();
  for (const auto& [id, story] : doc.stories)
    for (Id frame : story->frames) story_of_frame_.emplace(frame, id);
  for (std::size_t i = 0; i < doc.hyperlinks.size(); ++i) {
    const HyperlinkSource& source = doc.hyperlinks[i].source;
    if (const auto* on_item = std::get_if<HyperlinkSourceItem>(&source))
      links_of_item_.emplace(on_item->id, i);
    else if (const auto* on_text = std::get_if<HyperlinkSourceText>(&source))
      links_of_story_.emplace(on_text->story, i);
  }
}

Document SnippetMaker::make(const std::vector<Id>& selection) const {
  const Document& doc = doc_;
  Document snippet = empty_;

  std::vector<Shared<Item>> copied;
  // An item listed twice, or inside a group also listed, is copied once:
  // its id twice over is a file the reader refuses.
  for (Id id : outermost_item_ids(doc, selection)) {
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
  if (!snippet.spreads.empty())
    spread_make_mut(snippet.spreads.front()).items = copied;
  else
    copied.clear();

  std::set<Id> frames;
  std::set<Id> assets;
  std::set<Id> items;
  std::vector<Id> new_frames;
  auto collect = [&](auto& self, const Item& item) -> void {
    items.insert(item.id);
    if (std::holds_alternative<TextFrame>(item.content) && frames.insert(item.id).second)
      new_frames.push_back(item.id);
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
  // A story comes when one of its frames does; its anchored frames bring
  // theirs in turn.
  while (!new_frames.empty()) {
    const Id frame = new_frames.back();
    new_frames.pop_back();
    const auto story = story_of_frame_.find(frame);
    if (story == story_of_frame_.end() || snippet.stories.contains(story->second)) continue;
    const Shared<Story>& kept = doc.stories.at(story->second);
    snippet.stories.emplace(story->second, kept);
    collect_story(collect_story, *kept);
  }

  for (auto& [id, story] : snippet.stories) {
    const auto& story_frames = story->frames;
    if (!std::all_of(story_frames.begin(), story_frames.end(), [&](Id f) { return frames.contains(f); })) {
      Story& mut = story_make_mut(story);
      std::erase_if(mut.frames, [&](Id f) { return !frames.contains(f); });
    }
  }
  for (Id asset : assets)
    if (const auto found = doc.assets.find(asset); found != doc.assets.end()) snippet.assets.insert(*found);
  // The links of what was copied go with it, in the document's order; the
  // others stay.
  std::vector<std::size_t> links;
  for (Id item : items)
    for (auto [at, end] = links_of_item_.equal_range(item); at != end; ++at) links.push_back(at->second);
  for (const auto& [id, story] : snippet.stories)
    for (auto [at, end] = links_of_story_.equal_range(id); at != end; ++at) links.push_back(at->second);
  std::sort(links.begin(), links.end());
  for (std::size_t i : links) snippet.hyperlinks.push_back(doc.hyperlinks[i]);
  return snippet;
}

Result<Document, CommandError> build_snippet_document(const Engine& engine) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  return SnippetMaker(*slot->document).make(slot->selection.items);
}

Result<std::string, CommandError> snippet_project_bytes(const Document& snippet) {
  auto bytes = write_project(snippet);
  if (!bytes) return Err(CommandError::msg(bytes.error().message()));
  return std::move(*bytes);
}

Result<std::string, CommandError> snippet_to_project_bytes(const Engine& engine) {
  auto snippet = build_snippet_document(engine);
  if (!snippet) return Err(snippet.error());
  return snippet_project_bytes(*snippet);
}

}  // namespace pm
