#pragma once
// The invariants of stories, tables and whole documents. Each validator
// reports the first broken invariant as a message and changes nothing.

#include "base/result.h"

namespace pm {

struct Story;
struct Table;
struct Document;

Result<void> validate_story(const Story& story);
Result<void> validate_story_endnotes(const Story& story);
Result<void> validate_story_marks(const Story& story);
Result<void> validate_table(const Table& table);
// The invariants of a whole document: composite fonts, mojikumi tables, ids,
// story keys, frame threads, then every story with its notes and tables.
Result<void> validate_document(const Document& doc);

}  // namespace pm
