#pragma once
// The shared availability checks, and how a command finds the page items it
// acts on: the `ids` or `id` argument, else the selection.

#include <optional>
#include <vector>

#include "base/id.h"
#include "base/json/value.h"
#include "base/result.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;
struct CommandSpec;

// "no document open" without an active document.
Result<void> require_document(const Engine& engine);
// Also "nothing selected" when no page item is selected (text, cells and
// path points do not count).
Result<void> require_selection(const Engine& engine);
// Also "no text insertion point" without a caret or text range.
Result<void> require_text_caret(const Engine& engine);
Result<void> always_available(const Engine& engine);

// The non-negative integer elements of an array, in order; the rest skipped.
std::vector<Id> json_array_u64s(const json::Value& array);

// The `ids` array (its non-negative integers, even when none), else a
// non-negative integer `id`, else a copy of the selected item ids; "no
// active document" without one. Existence is not checked.
Result<std::vector<Id>, CommandError> target_ids(const Engine& engine, const json::Value& args);

// For entries whose help holds the word "ids": a non-empty `ids` list, or
// else `id`; none otherwise. Lets explicit targets stand in for an empty
// selection.
std::optional<std::vector<Id>> explicit_target_ids(const CommandSpec& spec, const json::Value& args);

}  // namespace pm
