#pragma once
// Linked stories: a story that copies another (its parent) and remembers
// which edit of the parent it copied, so that it can be listed as out of
// date and updated.

#include <vector>

#include "base/id.h"
#include "base/json/value.h"
#include "base/result.h"
#include "doc/document.h"
#include "engine/command.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

CommandResult handle_story_place_and_link(Engine& engine, json::Value args);
CommandResult handle_story_links(Engine& engine, json::Value args);
CommandResult handle_story_update_link(Engine& engine, json::Value args);
CommandResult handle_story_unlink(Engine& engine, json::Value args);

// The child takes a copy of the parent's whole content, keeping its own id
// and frames; its rev rises by one and its link records the parent's rev.
// The copied anchored objects' items take fresh ids, so that no item id is
// held twice in the document.
Result<void, CommandError> update_linked_story(Document& doc, Id parent, Id child);

// In registry order: placeAndLink, links, updateLink, unlink.
std::vector<CommandSpec> register_stories_commands();

}  // namespace pm
