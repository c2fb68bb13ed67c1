#pragma once
// Options of placed video and sound: playback, looping, controls and the
// poster image that print and PDF show in the media's place.

#include <vector>

#include "base/json/value.h"
#include "engine/command.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

CommandResult handle_media_options(Engine& engine, json::Value args);
CommandResult handle_media_get(Engine& engine, json::Value args);

// The registry's own entries "media.options" and "media.get", in order.
std::vector<CommandSpec> media_registry_entries();

}  // namespace pm
