#pragma once
// Small text functions of the dialogs: the GREP pattern check, the search
// filters of the menu and shortcut lists, and one line of the autocorrect
// list typed in the preferences.

#include <optional>
#include <string_view>

#include "base/json/value.h"

namespace pm {

// True when a non-empty pattern does not compile; false when empty.
bool grep_pattern_is_invalid(std::string_view pattern);
// Whether an entry stays in the list for the search text: both the search
// text and the entry's texts are lower-cased (full Unicode) here, so
// callers pass the text as typed.
bool menu_entry_filter(std::string_view search, std::string_view first, std::string_view second);
bool command_entry_filter(std::string_view search, std::string_view title, std::string_view id);
// "Teh → the" (or "teh->the") gives ["teh", "the"]; none without an arrow
// or with an empty side.
std::optional<json::Value> parse_autocorrect_line(std::string_view line);

}  // namespace pm
