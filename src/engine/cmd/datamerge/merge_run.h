#pragma once
// "data.merge": the records of a data source merged into a copy of the
// template, opened as a new document.

#include "base/json/value.h"
#include "engine/command.h"

namespace pm {

struct Engine;

CommandResult handle_data_merge(Engine& engine, json::Value args);

}  // namespace pm
