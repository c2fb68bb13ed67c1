#pragma once
// Gestures: an interactive edit (a drag) whose steps each run a command
// against the state from before the gesture, and which ends as one undo
// step and one journal entry, or is cancelled and put back.

#include <string_view>

#include "base/json/value.h"
#include "base/result.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

// Replaces a pending gesture of the active document.
Result<void, CommandError> begin_gesture(Engine& engine, std::string_view label);
// Puts the state back to the gesture's start and runs the command: a step
// is the whole change since the gesture began. "no interaction" without a
// pending gesture.
Result<void, CommandError> gesture_step(Engine& engine, std::string_view id, json::Value args);
// One undo step when the document changed; the last step is journalled.
Result<void, CommandError> end_gesture(Engine& engine);
// Puts document and selection back and forgets the transform it recorded.
void cancel_gesture(Engine& engine);

}  // namespace pm
