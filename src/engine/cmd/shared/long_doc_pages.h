#pragma once
// What the generated-text families (endnotes, contents, index) share: where
// an absolute page stands, its margin box, the page a frame lies on, a new
// text frame over a page, and writing generated paragraphs into a story.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/id.h"
#include "doc/document.h"
#include "doc/edit/doc_items.h"
#include "engine/autoflow.h"  // locate_page, page_margin_box
#include "engine/command_error.h"
#include "geom/point.h"

namespace pm {

struct ComposedStory;
struct ParagraphStyle;

// The absolute page of the frame: the page of its spread under the
// horizontal centre of its bounds (the spread's first page when none is);
// none for a frame on a parent spread or one that cannot be found. Answers
// are remembered per frame for one caller's pass.
class FramePages {
 public:
  explicit FramePages(const Document& doc) : doc_(doc) {}
  std::optional<std::size_t> page_of(Id frame);

 private:
  const Document& doc_;
  std::unordered_map<Id, std::optional<std::size_t>> known_;
  std::vector<std::size_t> first_pages_;  // per spread, then the total
};

// The absolute page an offset of the composed story stands on; none when the
// offset is on no line (overset text, no frames) or its frame is on no page.
std::optional<std::size_t> text_offset_page(const ComposedStory& composed, FramePages& pages,
                                            std::uint64_t offset);

// A text frame with a new empty story on the absolute page: at `rect` when
// given, else over the page's margin box, on the document's first layer.
// "no page {n}" under `command` when no spread holds the page. Returns
// (frame id, story id).
Result<std::pair<Id, Id>, CommandError> new_frame_on_page(Document& doc, std::string_view command,
                                                          std::size_t page, const std::optional<Rect>& rect);

// Where the marker of the listed entry with that id begins: the (i + 1)-th
// `marker` of the text for the i-th entry; none when the id is not listed or
// the text holds fewer markers.
template <class T>
std::optional<std::size_t> story_entry_marker_offset(const Story& story, const std::vector<Shared<T>>& list,
                                                     Id id, std::string_view marker) {
  std::size_t index = 0;
  while (index < list.size() && list[index]->id != id) ++index;
  if (index == list.size()) return std::nullopt;
  std::size_t at = story.text.find(marker);
  for (std::size_t k = 0; at != std::string::npos && k < index; ++k)
    at = story.text.find(marker, at + marker.size());
  if (at == std::string::npos) return std::nullopt;
  return at;
}

// Appends the styles whose names are not yet paragraph styles of the
// document, in the given order.
void add_missing_paragraph_styles(Document& doc, std::vector<ParagraphStyle> styles);

// A style based on "[Basic Paragraph]" with nothing else set.
ParagraphStyle generated_paragraph_style(std::string name);

// Replaces the story's whole text by `text` and gives paragraph i the
// style names[i] (clearing its local overrides) while i is below the
// number of names. "no such story {id}" when the story is missing.
Result<void, CommandError> write_generated_story(Document& doc, Id story, std::string_view text,
                                                 const std::vector<std::string>& names);

}  // namespace pm
