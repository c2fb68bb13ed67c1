#include "engine/smart_reflow.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/strings.h"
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

std::optional<std::string> smart_text_reflow(Engine& engine) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return std::nullopt;
  const Document& doc = *slot->document;
  const std::optional<Id> primary = doc.settings.primaryStory;
  if (!primary) return std::nullopt;
  const Shared<Story> story = story_by_id(doc, *primary);
  if (!story) return std::nullopt;
  const Shared<ComposedStory> composed = engine.cache ? compose_story_cached(*engine.cache, doc, *primary)
                                                      : share(compose_story(doc, *primary, ComposeOptions{}));
  // Only the empty paragraph at the text's end left over (the one after a
  // table): no text waits for a page.
  const bool overset = composed->overset && *composed->overset < story->text.size();
  if (!overset && (story->frames.size() < 2 || !last_frame_empty(*composed, *story))) return std::nullopt;
  // The story as it was left when it could not be made to fit: pages added
  // for it again would fare no better, until the story or the styles change.
  if (overset && slot->reflow_gave_up.story.lock() == story &&
      slot->reflow_gave_up.styles.lock() == doc.styles)
    return std::nullopt;

  Document work = clone_document(doc);
  bool changed = false;
  std::optional<std::string> warning;
  if (overset) {
    // A story that fits loses the empty pages autoflow may have added past
    // its end, since it adds pages by an estimate of what each holds. One
    // that cannot be made to fit keeps only the added pages it reaches.
    const std::size_t pages = document_page_count(work);
    const bool fits = autoflow_story(work, *primary, kReflowPageLimit).has_value();
    const std::size_t now = document_page_count(work);
    changed = now != pages;
    if (fits && changed) remove_empty_last_pages(work, *primary);
    if (!fits) {
      slot->reflow_gave_up =
          changed ? ReflowGaveUp{story_by_id(work, *primary), work.styles} : ReflowGaveUp{story, doc.styles};
      warning =
          now > pages
              ? cat("Smart Text Reflow: the primary story cannot be made to fit; ", now - pages,
                    " page(s) were added")
              : std::string("Smart Text Reflow: the primary story cannot be made to fit; no page was added");
    }
  } else {
    changed = remove_empty_last_pages(work, *primary) > 0;
  }
  // Nothing changed: the document stays the same version, so a command that
  // changed nothing still records no undo step.
  if (!changed) return warning;
  slot->document = share(std::move(work));
  bump_revision(*slot);
  return warning;
}

}  // namespace pm
