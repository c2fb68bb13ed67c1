#pragma once
// Putting paragraph and character styles on a range of story text. Offsets
// past the text end are brought to it and offsets inside a character back
// to its first byte.

#include <cstddef>
#include <string>
#include <string_view>

#include "doc/story.h"

namespace pm {

// Every run wholly inside [start, end) takes the style; overrides stay.
// Nothing (not even rev) changes for an empty range.
void apply_character_style_range(Story& story, std::size_t start, std::size_t end, std::string_view style);
// Every run wholly inside [start, end) loses its overrides; styles stay.
void clear_char_overrides_range(Story& story, std::size_t start, std::size_t end);
// Every paragraph the range touches takes the style, and with `clear` loses
// its paragraph and character overrides. Raises rev even when nothing
// changed.
void apply_paragraph_style_range(Story& story, std::size_t start, std::size_t end, std::string_view style,
                                 bool clear);
// Line feeds in text before offset (brought to the text end).
std::size_t line_feeds_before(const std::string& text, std::size_t offset);

}  // namespace pm
