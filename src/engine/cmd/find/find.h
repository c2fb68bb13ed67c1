#pragma once
// Find and change: text by literal, metacharacter or GREP search across the
// document, a story or the selection; page items by fill, stroke, opacity,
// kind, layer or label.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "base/json/value.h"
#include "base/result.h"
#include "doc/document.h"
#include "engine/cmd/find/find_regex.h"
#include "engine/command.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

// One stretch of a story's text that a search covers.
struct FindRange {
  Id story = 0;
  std::size_t start = 0;
  std::size_t end = 0;
};

// The most matches "find.find" reports.
inline constexpr std::size_t kFindMatchCap = 10'000;
// The longest story "find.change" makes: one short pattern with a long
// change text could otherwise turn a story of a megabyte into a gigabyte.
inline constexpr std::size_t kMaxChangedStoryBytes = std::size_t{64} << 20;

// The search codes of the find field turned into story characters: "^p",
// "^t", ... for literal searches, "~b", "\r", ... with `grep`.
std::string translate_find_metachars(std::string_view text, bool grep);
// From `find`, `grep`, `wholeWord` and `caseSensitive`; errors name "find".
Result<FindRegex, CommandError> build_find_regex(const json::Value& args);
// From `story` and `scope`; errors name "find".
Result<std::vector<FindRange>, CommandError> resolve_find_scope(const Engine& engine,
                                                                const json::Value& args);
// Overlays the set fields of `attrs` on the runs of [start, end).
void story_apply_char_overrides(Story& story, std::uint64_t start, std::uint64_t end, const CharAttrs& attrs);

// The ids of the items matching the criteria of `args`, spreads then parent
// spreads, each item before its group members.
std::vector<Id> collect_matching_items(const Document& doc, const json::Value& args);

CommandResult handle_find_objects(Engine& engine, json::Value args);
CommandResult handle_find_change_objects(Engine& engine, json::Value args);
CommandResult handle_find_find(Engine& engine, json::Value args);
CommandResult handle_find_change(Engine& engine, json::Value args);
CommandResult handle_find_next(Engine& engine, json::Value args);

std::vector<CommandSpec> register_find_commands();

}  // namespace pm
