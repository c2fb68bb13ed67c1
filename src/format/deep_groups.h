#pragma once
// Project texts whose groups nest deeper than kMaxGroupDepth (older files,
// saved before grouping stopped there): read without recursion, each group
// past the limit dissolved into the group that holds it, so that the
// document opens with its items where they were.

#include <cstddef>
#include <string_view>

#include "base/json/value.h"
#include "base/result.h"

namespace pm {

struct FlattenedProjectText {
  json::Value value;
  std::size_t dissolved = 0;  // groups whose members moved up a level
};

// The value of the text with every group more than kMaxGroupDepth deep
// replaced by its members (their transforms composed with the group's).
// Refuses malformed text as the reader does, and text whose nesting
// outside those groups still passes the reader's limit.
Result<FlattenedProjectText> parse_flattening_deep_groups(std::string_view text);

}  // namespace pm
