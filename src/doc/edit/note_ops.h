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
#include <unordered_set>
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
// exists. For a document with no further lists (`endnoteLists`).
void update_endnote_story(Document& doc);

// Whether the story is one of the document's endnote lists (`endnoteStory`
// or one of `endnoteLists`), which the program makes from the endnotes.
bool is_endnote_list(const Document& doc, Id story);
// The document's endnote lists that it holds: `endnoteStory` first, then
// those of `endnoteLists` in their order.
std::vector<Id> endnote_lists(const Document& doc);
// The ids the document names as endnote lists, ascending, whether it holds
// those stories or not: no story looked up.
std::vector<Id> endnote_list_ids(const Document& doc);
// The list that shows the endnotes of `story`: the one of `endnoteLists`
// that names it, else `endnoteStory`; none for a list itself, or where no
// list the document holds would.
std::optional<Id> endnote_list_of(const Document& doc, Id story);

// The same questions for many stories, the lists the document holds looked
// up once.
class EndnoteListIndex {
 public:
  explicit EndnoteListIndex(const Document& doc);
  bool is_list(Id story) const { return lists_.count(story) != 0; }
  std::optional<Id> list_of(Id story) const;

 private:
  std::optional<Id> main_;
  std::unordered_set<Id> lists_;
  std::unordered_map<Id, Id> owner_;
};

// Story `list`'s content made from the endnotes it shows, each story's
// numbered as the document numbers their references (reading order from
// the options' startAt): the heading, then one paragraph per endnote as in
// collect_endnotes. Walks the whole document: what the refresh after an
// edit makes of a list, found the long way.
Story collect_list_endnotes(const Document& doc, Id list);

// A list the program made again: its story before.
struct EndnoteListRemade {
  Id list = 0;
  Shared<Story> was;
};

// Makes every endnote list of the document again from its endnotes (as a
// merge does once it has laid out its records); the lists it changed,
// ascending.
std::vector<EndnoteListRemade> remake_endnote_lists(Document& doc);

// The refresh of the endnote lists after an edit from `before`: a document
// with one list makes it again (update_endnote_story); one with further
// lists makes again only those whose content the edit can have changed: a
// list the edit changed itself, one whose stories' endnotes it changed (a
// story taken out: the list that showed it before the edit),
// those whose numbers moved (an endnote added or taken out before them, a
// story moved in the reading order), every list when the options changed.
// Lists whose story is gone are forgotten (the stories they named are the
// document list's again). The lists it changed, ascending.
std::vector<EndnoteListRemade> update_endnote_lists(Document& doc, const Document& before);

}  // namespace pm
