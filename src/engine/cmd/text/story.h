#pragma once
// Commands that treat a story as a whole, addressed by id: reading it,
// replacing all of it or a byte range, and its column direction.

#include <string_view>

#include "base/id.h"
#include "base/json/value.h"
#include "doc/doc_error.h"
#include "doc/document.h"
#include "doc/edit/doc_frames.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

// {"id", "length", "direction", "paragraphs", "frames", "vertical", "text"};
// null for an unknown story.
json::Value story_info_json(const Document& doc, Id story);
// Replaces the whole text: every paragraph in the first paragraph's format,
// all the text in the first run's; each mark the new text keeps keeps its
// record, a table's mark its table (in a paragraph of its own format). `records_by_order`, when given, is set
// when the texts were too far apart to tell their marks apart, so that the changed middle's marks took their
// records in order.
DocResult<void> story_set_text(Document& doc, Id story, std::string_view text,
                               bool* records_by_order = nullptr);

CommandResult handle_story_set_direction(Engine& engine, json::Value args);
CommandResult handle_story_set_text(Engine& engine, json::Value args);
CommandResult handle_story_replace_range(Engine& engine, json::Value args);
CommandResult handle_story_get(Engine& engine, json::Value args);

}  // namespace pm
