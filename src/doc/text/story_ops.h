#pragma once
// The story model's small operations: new stories and default formats,
// paragraph ranges, marker counts, fresh mark entries, the table-paragraph
// check, and the mark operations that find an entry's marker and repair the
// lists. Inserting a marker with its entry is in story_insert.h.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/id.h"
#include "base/shared.h"
#include "doc/story.h"

namespace pm {

// The UTF-8 form of a character below U+10000 (markers: three bytes).
std::string marker_text(char32_t c);

// --- New stories and default formats ----------------------------------------

Story story_new(Id id);
ParaFormat para_format_default();
CharFormat char_format_default();
// One process-wide default character format, built on first use.
const CharFormat& shared_char_format_default();

// A copy whose table map and mark lists share their entries with `story`.
Story clone_story(const Story& story);

// (start, end) of each paragraph; end is the offset of its LF (or the text's
// end). An empty text has the one range (0, 0).
std::vector<std::pair<std::size_t, std::size_t>> story_paragraph_ranges(const Story& story);

// --- Offsets and counts -------------------------------------------------------

// Clamped to the text, then moved back to the start of its character.
std::size_t story_round_offset(const Story& story, std::uint64_t offset);
// Line feeds in text[0, end).
std::size_t count_lf(std::string_view text, std::size_t end);
// Occurrences of a character's UTF-8 form in `text`.
std::size_t count_char(std::string_view text, char32_t c);

std::size_t story_count_marker_before(const Story& story, char32_t c, std::uint64_t offset);
std::size_t story_count_footnote_markers_before(const Story& story, std::uint64_t offset);
std::size_t story_count_endnote_markers_before(const Story& story, std::uint64_t offset);

// --- Fresh entries --------------------------------------------------------------

// The id a new text anchor of the story takes: one above the largest of the
// story's own anchor ids (story id × 2^24 + n), at least story id × 2^24 + 1.
Id next_text_anchor_id(const Story& story);
// "Anchor " and the low 24 bits of the id.
std::string text_anchor_name(Id id);
// 1 + the largest id of the list, or 1.
Id next_note_id(const std::vector<Shared<Footnote>>& list);
Id next_editorial_id(const std::vector<Shared<EditorialNote>>& list);

Shared<Footnote> fresh_footnote(const std::vector<Shared<Footnote>>& list);
Shared<TextAnchor> fresh_text_anchor(const Story& story);
AnchoredObject anchored_object_default();

// Inserts `count` fresh footnotes into `notes`, the k-th at
// min(list length, index + k).
void story_insert_footnote_entries(Story& story, std::size_t index, std::size_t count);
// The same for `endnotes`.
void story_insert_endnote_entries(Story& story, std::size_t index, std::size_t count);
// Fresh entries for markers of one of the kinds U+E00B, U+E00C, U+E00D,
// U+E00E, U+E010, the k-th at min(list length, index + k).
void story_insert_fresh_marks(Story& story, char32_t kind, std::size_t index, std::size_t count);
// Removes the entries [index, index + count) of the kind's list (clamped).
void story_erase_marks(Story& story, char32_t kind, std::size_t index, std::size_t count);

// --- Table anchor paragraphs ----------------------------------------------------

// A paragraph keeps its table link only when its text holds at least one
// U+E009, the map holds the table and no earlier paragraph kept it; tables
// that no paragraph keeps leave the map. Changes no text and not `rev`.
void story_fix_table_paragraphs(Story& story);

// --- Mark operations --------------------------------------------------------------

std::optional<std::size_t> story_anchor_offset(const Story& story, Id anchor);
std::optional<std::size_t> story_footnote_offset(const Story& story, Id footnote);
// Raises `rev` and returns the note made writable; nothing (and `rev` kept)
// when the story has no footnote of that id.
Footnote* story_footnote_text_mut(Story& story, Id footnote);
// The note for writing: in place when the handle is its only owner, else a
// copy (sharing its text's own entries) replaces it.
Footnote& footnote_make_mut(Shared<Footnote>& note);

// Make the lists as long as their markers are many: surplus entries go from
// the end, missing ones are appended fresh.
void story_sync_footnotes(Story& story);
void story_sync_marks(Story& story);

}  // namespace pm
