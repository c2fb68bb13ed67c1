#pragma once
// The record preview: the template filled with one record shown in place,
// the unfilled template kept aside until the next command that changes
// state puts it back.

#include "base/json/value.h"
#include "doc/data_merge.h"
#include "engine/command.h"

namespace pm {

struct Engine;

CommandResult handle_data_preview(Engine& engine, json::Value args);
CommandResult handle_data_preview_stop(Engine& engine, json::Value args);
// The data source's status written into the template without an undo step.
void update_source_status(Engine& engine, SourceStatus status);

}  // namespace pm
