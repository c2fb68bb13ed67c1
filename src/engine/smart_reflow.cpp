#include "engine/smart_reflow.h"

#include <algorithm>
#include <vector>

#include "compose/compose_cache.h"
#include "compose/compose_story.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_pages.h"
#include "engine/autoflow.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

namespace {

// The most pages one reflow adds.
constexpr std::uint64_t kReflowPageLimit = 500;

// Whether the composition gives the thread's last frame no text.
bool last_frame_empty(const ComposedStory& composed, const Story& story) {
  if (story.frames.empty()) return false;
  const Id last = story.frames.back();
  for (const ComposedFrame& frame : composed.frames)
    if (frame.frameId == last) return frame.textStart >= frame.textEnd;
  return true;
}

// The top-level items of the document spreads standing on page `page`.
std::size_t items_on_page(const Document& doc, std::size_t page) {
  std::size_t passed = 0;
  for (const Shared<Spread>& spread : doc.spreads) {
    if (page < passed + spread->pages.size()) {
      std::size_t count = 0;
      for (const Shared<Item>& item : spread->items)
        if (item_page_index(doc, item->id) == page) ++count;
      return count;
    }
    passed += spread->pages.size();
  }
  return 0;
}

// Removes the last frame of the thread and its page while the frame stays
// empty and the page holds nothing else and is the last; the passes made.
// One composition serves every pass: taking empty frames off the end of a
// thread moves no text in the frames before them.
std::size_t remove_empty_last_pages(Document& doc, Id story_id) {
  const ComposedStory composed = compose_story(doc, story_id, ComposeOptions{});
  std::size_t removed = 0;
  for (;;) {
    const Shared<Story> story = story_by_id(doc, story_id);
    if (!story || story->frames.size() < 2 || !last_frame_empty(composed, *story)) break;
    const Id frame = story->frames.back();
    const std::optional<std::size_t> page = item_page_index(doc, frame);
    const std::size_t pages = document_page_count(doc);
    if (!page || pages < 2 || *page != pages - 1 || items_on_page(doc, *page) != 1) break;
    if (!remove_item(doc, frame)) break;
    if (!delete_pages(doc, {*page})) break;
    ++removed;
  }
  return removed;
}

}  // namespace

void smart_text_reflow(Engine& engine) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return;
  const Document& doc = *slot->document;
  const std::optional<Id> primary = doc.settings.primaryStory;
  if (!primary) return;
  const Shared<Story> story = story_by_id(doc, *primary);
  if (!story) return;
  const Shared<ComposedStory> composed = engine.cache ? compose_story_cached(*engine.cache, doc, *primary)
                                                      : share(compose_story(doc, *primary, ComposeOptions{}));
  const bool overset = composed->overset.has_value();
  if (!overset && (story->frames.size() < 2 || !last_frame_empty(*composed, *story))) return;

  Document work = clone_document(doc);
  bool changed = false;
  if (overset) {
    // A story that cannot be made to fit keeps the pages added so far. One
    // that fits loses the empty pages autoflow may have added past its end,
    // since it adds pages by an estimate of what each holds.
    const std::size_t pages = document_page_count(work);
    const bool fits = autoflow_story(work, *primary, kReflowPageLimit).has_value();
    changed = document_page_count(work) != pages;
    if (fits && changed) remove_empty_last_pages(work, *primary);
  } else {
    changed = remove_empty_last_pages(work, *primary) > 0;
  }
  // Nothing changed: the document stays the same version, so a command that
  // changed nothing still records no undo step.
  if (!changed) return;
  slot->document = share(std::move(work));
  bump_revision(*slot);
}

}  // namespace pm
