#include "engine/autoflow.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <vector>

#include "base/strings.h"
#include "compose/chain.h"
#include "compose/compose_cache.h"
#include "compose/compose_story.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_pages.h"
#include "doc/frame.h"
#include "doc/text/story_ops.h"
#include "engine/args.h"

namespace pm {

namespace {
constexpr std::string_view kFilePlace = "file.place";
}  // namespace

std::optional<std::pair<std::size_t, std::size_t>> locate_page(const Document& doc, std::size_t page) {
  for (std::size_t s = 0; s < doc.spreads.size(); ++s) {
    const std::size_t n = doc.spreads[s]->pages.size();
    if (page < n) return std::pair{s, page};
    page -= n;
  }
  return std::nullopt;
}

std::optional<Id> document_first_layer(const Document& doc) {
  if (doc.layers.empty()) return std::nullopt;
  return doc.layers.front().id;
}

namespace {

std::atomic<std::uint64_t> passes{0};

bool holds_anything(const ComposedFrame& frame) {
  return !frame.lines.empty() || !frame.tables.empty() || !frame.footnotes.empty() ||
         !frame.anchoredObjects.empty();
}

StoryFitState fit_of(const Story* story, const ComposedStory& composed) {
  StoryFitState state;
  state.overset = composed.overset;
  // The rows each table has in the frames: a table holds few bytes of the
  // story, so only its rows tell how many pages the rest of it needs.
  std::map<Id, std::vector<bool>> placed;
  for (const ComposedFrame& frame : composed.frames) {
    state.placedEnd = std::max(state.placedEnd, frame.textEnd);
    if (holds_anything(frame)) ++state.framesFilled;
    if (!story) continue;
    for (const TablePlacement& part : frame.tables) {
      const auto table = story->tables.find(part.tableId);
      if (table == story->tables.end() || !table->second) continue;
      std::vector<bool>& rows = placed[part.tableId];
      rows.resize(table->second->rows.size());
      for (const ComposedCell& cell : part.cells)
        if (!cell.repeated && cell.row < rows.size() && !rows[cell.row]) {
          rows[cell.row] = true;
          ++state.rowsPlaced;
        }
    }
  }
  if (story && state.overset)
    for (const auto& [id, table] : story->tables) {
      if (!table) continue;
      const auto at = placed.find(id);
      const auto held =
          at == placed.end()
              ? std::size_t{0}
              : static_cast<std::size_t>(std::count(at->second.begin(), at->second.end(), true));
      state.rowsLeft += table->rows.size() - std::min(held, table->rows.size());
    }
  return state;
}

// Removes the pages autoflow added (`pages`, by id) that hold one of its
// frames (`frames`) which the story does not reach; the number removed.
Result<std::uint64_t, CommandError> remove_unreached_pages(Document& doc, const ComposedStory& composed,
                                                           const std::set<Id>& frames,
                                                           const std::set<Id>& pages) {
  std::size_t last = composed.frames.size();
  for (std::size_t i = composed.frames.size(); i-- > 0;)
    if (holds_anything(composed.frames[i])) {
      last = i;
      break;
    }
  std::vector<std::size_t> doomed;
  const std::vector<std::size_t> first_pages = document_first_pages(doc);
  for (std::size_t i = last == composed.frames.size() ? 0 : last + 1; i < composed.frames.size(); ++i) {
    const Id frame = composed.frames[i].frameId;
    if (!frames.count(frame)) continue;
    const std::optional<std::size_t> page = item_page_index(doc, frame, first_pages);
    if (!page) continue;
    const auto at = locate_page(doc, *page);
    if (at && pages.count(doc.spreads[at->first]->pages[at->second].id)) doomed.push_back(*page);
  }
  if (doomed.empty()) return std::uint64_t{0};
  if (auto removed = delete_pages(doc, doomed); !removed)
    return Err(command_error_from_doc_error(removed.error()));
  return static_cast<std::uint64_t>(doomed.size());
}

}  // namespace

StoryFitState story_fit_state(const Document& doc, Id story) {
  if (!doc.stories.count(story)) return {};
  return fit_of(story_by_id(doc, story).get(), compose_story(doc, story, ComposeOptions{}));
}

StoryFitState story_fit_state(const Document& doc, Id story, ComposeCache& cache) {
  if (!doc.stories.count(story)) return {};
  const Shared<Story> held = story_by_id(doc, story);
  return fit_of(held.get(), *compose_story_cached(cache, doc, story));
}

Result<std::uint64_t, CommandError> autoflow_story(Document& doc, Id story_id, std::uint64_t limit) {
  ComposeCache cache;  // each pass resumes the composition of the one before
  return autoflow_story(doc, story_id, limit, cache);
}

Result<std::uint64_t, CommandError> autoflow_story(Document& doc, Id story_id, std::uint64_t limit,
                                                   ComposeCache& cache) {
  StoryFitState fit = story_fit_state(doc, story_id, cache);
  if (!fit.overset) return std::uint64_t{0};
  std::uint64_t added = 0;
  std::set<Id> new_frames, new_pages;
  while (added < limit) {
    passes.fetch_add(1, std::memory_order_relaxed);
    const Shared<Story> story = story_by_id(doc, story_id);
    const std::uint64_t total = story ? story->text.size() : 0;
    const std::uint64_t over = std::min(*fit.overset, total);
    const std::uint64_t frames = story && !story->frames.empty() ? story->frames.size() : 1;
    // Pages for this pass from the bytes a frame has held so far, so a long
    // story needs few passes; pages it did not need go at the end.
    const std::uint64_t per_frame = std::max<std::uint64_t>(std::max(fit.placedEnd, over) / frames, 1);
    std::uint64_t pages = (total - over + per_frame - 1) / per_frame;
    // Rows of tables still to place, at the rows a filled frame has held.
    if (fit.rowsLeft > 0) {
      const std::uint64_t rows_per_frame =
          std::max<std::uint64_t>(fit.rowsPlaced / std::max<std::uint64_t>(fit.framesFilled, 1), 1);
      pages += (fit.rowsLeft + rows_per_frame - 1) / rows_per_frame;
    }
    pages = std::clamp<std::uint64_t>(pages, 1, limit - added);
    if (!story || story->frames.empty())
      return Err(invalid_params_error(kFilePlace, "the story has no frame"));
    Id previous = story->frames.back();
    const std::size_t page_count = document_page_count(doc);
    std::size_t k = item_page_index(doc, previous).value_or(page_count == 0 ? 0 : page_count - 1);
    std::optional<Id> parent;
    if (const auto at = locate_page(doc, k)) parent = doc.spreads[at->first]->pages[at->second].parent;
    auto inserted = insert_pages(doc, k, pages, parent);
    if (!inserted) return Err(command_error_from_doc_error(inserted.error()));
    new_pages.insert(inserted->begin(), inserted->end());
    for (std::uint64_t i = 0; i < pages; ++i) {
      const auto at = locate_page(doc, k + 1 + i);
      if (!at) return Err(invalid_params_error(kFilePlace, "page insert failed"));
      const Page page = doc.spreads[at->first]->pages[at->second];
      auto made = new_text_frame(doc, SpreadList::Doc, at->first, page_margin_box(page),
                                 document_first_layer(doc), "", para_format_default());
      if (!made) return Err(command_error_from_doc_error(made.error()));
      take_page_columns(*item_by_id_mut(doc, made->first), page);
      if (auto threaded = thread_frames(doc, previous, made->first); !threaded)
        return Err(command_error_from_doc_error(threaded.error()));
      previous = made->first;
      new_frames.insert(previous);
    }
    added += pages;
    const StoryFitState before = fit;
    fit = story_fit_state(doc, story_id, cache);
    if (fit.overset) {
      // Pages that took nothing more (a table row taller than a frame)
      // would be followed by as many for ever.
      const bool further = *fit.overset > *before.overset || fit.placedEnd > before.placedEnd ||
                           fit.rowsPlaced > before.rowsPlaced;
      if (further) continue;
      PM_TRY(remove_unreached_pages(doc, *compose_story_cached(cache, doc, story_id), new_frames, new_pages));
      return Err(
          invalid_params_error(kFilePlace, "the story cannot be made to fit: added pages take none of it"));
    }
    // The estimate comes from the frames filled so far, which may hold less
    // than the average: the pages the story does not reach go again.
    const Document flowed = doc;
    const Shared<ComposedStory> composed = compose_story_cached(cache, doc, story_id);
    const std::uint64_t removed = PM_TRY(remove_unreached_pages(doc, *composed, new_frames, new_pages));
    if (removed > 0 && story_fit_state(doc, story_id, cache).overset) {
      doc = flowed;
      return added;
    }
    return added - removed;
  }
  PM_TRY(remove_unreached_pages(doc, *compose_story_cached(cache, doc, story_id), new_frames, new_pages));
  return Err(invalid_params_error(kFilePlace, cat("autoflow stopped after ", limit, " pages")));
}

std::uint64_t autoflow_pass_count() { return passes.load(std::memory_order_relaxed); }

}  // namespace pm
