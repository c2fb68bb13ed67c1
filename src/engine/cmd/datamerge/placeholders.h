#pragma once
// Placing and removing data-merge fields: text markers in stories, and
// frames bound to an image, QR-code or link field.

#include <cstdint>
#include <utility>
#include <vector>

#include "base/id.h"
#include "doc/document.h"
#include "engine/command.h"

namespace pm {

struct Engine;

// "<<field>>", as the story shows a text field.
std::string field_marker(std::string_view field);
// Moves the text ranges of the story (placeholders and text hyperlinks)
// that start at or after `offset` by `delta` bytes, saturating.
void shift_placeholder_ranges(Document& doc, Id story, std::uint64_t offset, std::int64_t delta);
// The ranges of the story's text placeholders, in list order.
std::vector<std::pair<std::uint64_t, std::uint64_t>> text_placeholder_ranges(
    const std::vector<Placeholder>& placeholders, Id story);

CommandResult handle_data_placeholder_add(Engine& engine, json::Value args);
CommandResult handle_data_placeholder_remove(Engine& engine, json::Value args);

}  // namespace pm
