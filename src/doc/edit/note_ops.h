#pragma once
// Notes across a document: the reading order of its stories, where the
// footnote and list numbering of a story starts, the text of a note number,
// and the generated endnote story.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/id.h"
#include "base/shared.h"
#include "doc/note_options.h"
#include "doc/story.h"

namespace pm {

struct Document;

// The document's stories by the absolute page of their first frame, stories
// with no frame on a page last, ties by story id.
std::vector<Shared<Story>> stories_in_reading_order(const Document& doc);

// While one lives on a thread for a document (each DocumentPass holds one),
// the document is taken to stay as it is: where every story's footnotes
// and continued lists start is worked out in one walk of the stories in
// reading order, when first asked, for all the stories asked under it.
// Asked story by story, each walked every story before it, which grew with
// the square of the stories (a merge of one story a record).
class NumberingPass {
 public:
  explicit NumberingPass(const Document& doc);
  ~NumberingPass();
  NumberingPass(const NumberingPass&) = delete;
  NumberingPass& operator=(const NumberingPass&) = delete;
  // The innermost pass of this thread when it is for `doc`, else null.
  static NumberingPass* current(const Document& doc);

  const Document& doc;
  // Each story's place in reading order, filled when first asked for.
  std::optional<std::unordered_map<Id, std::size_t>> places;
  // By place: the first footnote number (before clamping).
  std::optional<std::vector<std::uint64_t>> footnoteStarts;
  // By place, then by list of `continuedLists`: where the list stands when
  // the story begins.
  std::vector<std::string> continuedLists;
  std::optional<std::vector<std::uint32_t>> listStarts;

 private:
  NumberingPass* outer_;
};

// The number of the story's first footnote: the options' startAt, plus,
// when numbering never restarts, the footnotes of the stories before it in
// reading order. An unknown story gives startAt.
std::uint32_t first_footnote_number(const Document& doc, Id story);

// Where a list continued across stories stands when the story begins: the
// count of numbered paragraphs of that list in the stories before it in
// reading order (a paragraph with startAt sets the count). 0 for a list
// that does not continue across stories.
std::uint32_t story_list_offset(const Document& doc, Id story, std::string_view list);

// The number in the options' style, with prefix and suffix where the
// options put them (in the note's text when `for_note`, else at the
// reference).
std::string format_note_number(const FootnoteOptions& options, std::uint32_t n, bool for_note);

// A new story of that id: the heading paragraph, then one paragraph per
// endnote of every story in reading order: its label in the default
// character format, then the note's runs with line feeds made spaces.
Story collect_endnotes(const Document& doc, Id story);

// The footnotes held in table cells at any depth: kept with their cells,
// but no layout prints them.
std::size_t count_cell_footnotes(const Document& doc);

// Rebuilds the document's endnote story when its content changed (keeping
// its id and frames, raising rev); forgets an endnote story that no longer
// exists.
void update_endnote_story(Document& doc);

// For each (list, stories): story `list`, a copy of the endnote list made
// for a group of stories (as a merge makes one for each record's endnote
// page), becomes the endnote list of those stories alone, numbered as the
// document numbers their references. One walk of the stories for all.
void list_endnotes_of(Document& doc, const std::vector<std::pair<Id, std::vector<Id>>>& lists);

}  // namespace pm
