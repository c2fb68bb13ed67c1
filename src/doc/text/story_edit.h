#pragma once
// Editing a story's text by byte range. Every operation keeps the story's
// invariants: paragraph formats follow the line feeds, runs cover the text,
// and each mark list gains or loses the entries of the markers added or
// removed, so the n-th marker of a kind stays matched with the n-th entry.
// Offsets beyond the text count as its end; offsets inside a character move
// back to its start. No operation fails. The caller owns the story alone.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "base/id.h"
#include "doc/story.h"

namespace pm {

// The format of the run that holds `offset` (at a boundary, the run before
// it); the last run when none does; the default when there are no runs.
CharFormat story_format_at(const Story& story, std::uint64_t offset);
// The format of the run that holds the first byte of [start, ...).
CharFormat story_format_of_range(const Story& story, std::uint64_t start);

// Inserts `text` in `format`. Does not check the table paragraphs: callers
// whose text may touch one run story_fix_table_paragraphs afterwards.
void story_insert_formatted_text(Story& story, std::uint64_t offset, std::string_view text,
                                 CharFormat format);
// Inserts `text` in the format at `offset`.
void story_insert_text(Story& story, std::uint64_t offset, std::string_view text);
void story_delete_range(Story& story, std::uint64_t start, std::uint64_t end);
// Deletes every range at once, as deleting them one by one from the last
// would, in one pass over the story (a story of many tracked changes is
// settled without rewriting it once per change). Ranges may be in any order
// and overlap.
void story_delete_ranges(Story& story, std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges);
void story_replace_text(Story& story, std::uint64_t start, std::uint64_t end, std::string_view text);

// Splits the run that strictly contains `offset` into two of its format.
void story_split_run_at(Story& story, std::uint64_t offset);
// Drops empty runs (keeping one for an empty text) and merges neighbours of
// equal format. Leaves `rev` alone.
void story_merge_runs(Story& story);

// A new story holding `text`, every paragraph in `format`, the text in the
// default character format.
Story story_new_with_text(Id id, std::string_view text, const ParaFormat& format);

// Tracked deletion of [start, end): the parts that are tracked insertions go,
// the rest is marked deleted. The range's new end.
std::uint64_t mark_range_deleted(Story& story, std::uint64_t start, std::uint64_t end);

}  // namespace pm
