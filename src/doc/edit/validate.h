#pragma once
// The invariants of stories, tables and whole documents. Each validator
// reports the first broken invariant as a message and changes nothing.

#include <cstddef>
#include <optional>
#include <vector>

#include "base/id.h"
#include "base/result.h"

namespace pm {

struct Story;
struct Table;
struct Document;
struct Spread;

Result<void> validate_story(const Story& story);
Result<void> validate_story_endnotes(const Story& story);
Result<void> validate_story_marks(const Story& story);
Result<void> validate_table(const Table& table);
// The first item, on a spread or anchored in a story (or in its notes and
// cells), whose groups nest deeper than kMaxGroupDepth. With `before`, the
// spreads, the items at both ends of a spread and the stories `doc` shares
// with it are taken as checked, so that an edit pays only for what it
// changed.
std::optional<Id> find_too_deep_group(const Document& doc, const Document* before = nullptr);

// The invariants of a whole document: composite fonts, mojikumi tables,
// group nesting, ids, story keys, frame threads, then every story with its
// notes and tables.
Result<void> validate_document(const Document& doc);
// A spread of `doc` or `before` (either list) that an edit changed: one
// edited in place (both set; the items kept at both ends, the same objects,
// are `front` and `back` in number), one new to `doc` (`was` null) or one
// `doc` no longer holds (`now` null). Spreads only moved are not listed.
struct SpreadEdit {
  const Spread* now = nullptr;
  const Spread* was = nullptr;
  std::size_t front = 0, back = 0;
};
std::vector<SpreadEdit> changed_spreads(const Document& doc, const Document& before);

// A story of `doc` or `before` that is not the same object in both: changed
// (both set), new (`was` null) or taken out (`now` null).
struct StoryEdit {
  Id id = 0;
  const Story* now = nullptr;
  const Story* was = nullptr;
};
// What an edit changed, found once for all the checks of the edit: its
// spreads (changed_spreads) and its stories, in id order.
struct DocumentChange {
  std::vector<SpreadEdit> spreads;
  std::vector<StoryEdit> stories;
};
DocumentChange document_change(const Document& doc, const Document& before);
// find_too_deep_group(doc, &before), looking at what `change` names only.
std::optional<Id> find_too_deep_group(const DocumentChange& change);

// What validate_document checks of the parts of `doc` that are not shared
// with `before`: the style sheets, the id bound, the item ids and frame
// threads of the items and stories changed or added, and every story changed
// or added, so that an edit pays for what it changed. `before` is taken to
// pass validate_document; a broken story that it already held the same way
// is not reported.
Result<void> validate_changes(const Document& doc, const Document& before);
// The same, looking at what `change` (document_change) names only.
Result<void> validate_changes(const Document& doc, const Document& before, const DocumentChange& change);

}  // namespace pm
