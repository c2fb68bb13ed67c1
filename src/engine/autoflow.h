#pragma once
// Whether a story fits its frames, and autoflow: pages added with threaded
// frames until it does. Placing text and the runner's smart text reflow both
// use it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "base/id.h"
#include "base/result.h"
#include "doc/document.h"
#include "doc/edit/doc_geometry.h"  // page_margin_box
#include "engine/command_error.h"
#include "geom/point.h"

namespace pm {

class ComposeCache;

// The spread and the page in it of the document's page `page` (0-based).
std::optional<std::pair<std::size_t, std::size_t>> locate_page(const Document& doc, std::size_t page);
// The id of the document's first layer, if any.
std::optional<Id> document_first_layer(const Document& doc);

struct StoryFitState {
  std::optional<std::uint64_t> overset;  // where the text that does not fit begins
  std::uint64_t placedEnd = 0;           // the furthest text end any frame reached
  // Table rows the frames hold (a repeated header or footer row not
  // counted), the frames that hold anything, and the rows of the story's
  // tables no frame holds yet.
  std::uint64_t rowsPlaced = 0;
  std::uint64_t framesFilled = 0;
  std::uint64_t rowsLeft = 0;
};

// Composes the story (without the cache) and keeps only whether it fits.
StoryFitState story_fit_state(const Document& doc, Id story);
// The same through the composition cache, which then holds the composition.
StoryFitState story_fit_state(const Document& doc, Id story, ComposeCache& cache);
// Adds pages after the page of the story's last frame, each with a frame on
// its margin box threaded to the story, until the story fits, then removes
// the pages it added that the story does not reach; the number of pages
// added. Fails naming "file.place" when `limit` pages are not enough, or
// when a pass's pages take no more of the story; the document then keeps
// only the added pages the story reaches. Each
// pass resumes the composition of the one before through the cache, which
// ends up holding the composition of the story as it is left.
Result<std::uint64_t, CommandError> autoflow_story(Document& doc, Id story, std::uint64_t limit);
Result<std::uint64_t, CommandError> autoflow_story(Document& doc, Id story, std::uint64_t limit,
                                                   ComposeCache& cache);
// The passes autoflow has made in this process (each adds pages and
// composes the story once), for tests.
std::uint64_t autoflow_pass_count();

}  // namespace pm
