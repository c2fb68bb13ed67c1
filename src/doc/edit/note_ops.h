#pragma once
// Notes across a document: the reading order of its stories, where the
// footnote and list numbering of a story starts, the text of a note number,
// and the generated endnote story.

#include <cstdint>
#include <string>
#include <string_view>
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

// Rebuilds the document's endnote story when its content changed (keeping
// its id and frames, raising rev); forgets an endnote story that no longer
// exists.
void update_endnote_story(Document& doc);

}  // namespace pm
