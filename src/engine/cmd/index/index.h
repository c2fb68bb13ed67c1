#pragma once
// The index: page references (invisible markers carrying their topics) made
// at the insertion point and located on their pages, and the generated
// index story built from them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "base/json/value.h"
#include "base/result.h"
#include "doc/edit/index_topics.h"
#include "doc/story_marks.h"
#include "engine/command.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;
struct Document;
class ComposeCache;

// One reference with the absolute pages it covers (none when its marker is
// on no page).
struct IndexReference {
  Id story = 0;
  std::uint64_t pos = 0;
  std::optional<PageRange> pages;
  std::vector<std::string> topics;
  std::vector<std::string> sort;
  IndexRange range;
};

// "Level 1 > Level 2": the pieces, trimmed, empty ones dropped.
std::vector<std::string> split_topic_path(std::string_view text);

// Every reference of the document, stories in id order, markers in text
// order; stories are composed through the cache when one is given.
std::vector<IndexReference> collect_index_references(ComposeCache* cache, const Document& doc,
                                                     std::optional<Id> leave_out);

Result<void> require_index_caret(const Engine& engine);
Result<void> require_index(const Engine& engine);

CommandResult handle_index_add_reference(Engine& engine, json::Value args);
CommandResult handle_index_list(Engine& engine, json::Value args);
CommandResult handle_index_generate(Engine& engine, json::Value args);
CommandResult handle_index_update(Engine& engine, json::Value args);

std::vector<CommandSpec> register_index_commands();

}  // namespace pm
