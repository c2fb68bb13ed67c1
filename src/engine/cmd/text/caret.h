#pragma once
// Placing the caret, selecting text and moving through it; ending a press
// in text, which can drag the selected text elsewhere.

#include "base/json/value.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

CommandResult handle_text_place_caret(Engine& engine, json::Value args);
CommandResult handle_text_release(Engine& engine, json::Value args);
CommandResult handle_text_extend_to(Engine& engine, json::Value args);
CommandResult handle_text_select_word(Engine& engine, json::Value args);
CommandResult handle_text_select(Engine& engine, json::Value args);
CommandResult handle_text_move(Engine& engine, json::Value args);
CommandResult handle_text_exit_to_frame(Engine& engine, json::Value args);

}  // namespace pm
