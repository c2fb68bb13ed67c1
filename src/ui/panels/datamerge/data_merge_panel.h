#pragma once
// The Data Merge panel: the document's data source and its fields, the
// preview of one record, the merge options and the merge itself. Each
// action is one data-merge command.

#include <cstdint>
#include <optional>

#include "base/json/value.h"

namespace pm {

struct UiApp;

// The record the navigation row chooses, or none when it stays.
std::optional<std::uint32_t> clamp_merge_record(std::int64_t wanted, std::uint32_t count);
// The "limit" argument for a typed limit: null for 0 (no limit).
json::Value merge_limit_value(std::int64_t limit);

void show_data_merge_panel(UiApp& app);

}  // namespace pm
