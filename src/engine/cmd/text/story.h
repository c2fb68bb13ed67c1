#pragma once
// Commands that treat a story as a whole, addressed by id: reading it,
// replacing all of it or a byte range, and its column direction.

#include <string_view>

#include "base/id.h"
#include "base/json/value.h"
#include "doc/doc_error.h"
#include "doc/document.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

// {"id", "length", "direction", "paragraphs", "frames", "vertical", "text"};
// null for an unknown story.
json::Value story_info_json(const Document& doc, Id story);
// Replaces the whole text: every paragraph in the first paragraph's format,
// all the text in the first run's; tables and the objects of the old
// markers go.
DocResult<void> story_set_text(Document& doc, Id story, std::string_view text);

// Before a frame's content is replaced by an edit by id: a text frame
// leaves its story's thread, and a story left with no frame goes, so that no
// story names a frame that no longer shows it. Nothing for other items.
void release_text_frame(Document& doc, Id frame);

CommandResult handle_story_set_direction(Engine& engine, json::Value args);
CommandResult handle_story_set_text(Engine& engine, json::Value args);
CommandResult handle_story_replace_range(Engine& engine, json::Value args);
CommandResult handle_story_get(Engine& engine, json::Value args);

}  // namespace pm
