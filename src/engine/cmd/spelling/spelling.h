#pragma once
// Spelling: the word scan of a story against the dictionary of each run's
// language and the document's user dictionary, suggestions, and the
// commands of the spelling family (with the document's hyphenation
// exceptions, which share its menu).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "base/json/value.h"
#include "doc/document.h"
#include "engine/command.h"
#include "engine/command_error.h"
#include "engine/spell_check.h"

namespace pm {

struct Engine;
class SpellDictionary;

CommandResult handle_spelling_check(Engine& engine, json::Value args);
CommandResult handle_hyphenation_add_exception(Engine& engine, json::Value args);
CommandResult handle_hyphenation_remove_exception(Engine& engine, json::Value args);
CommandResult handle_hyphenation_list(Engine& engine, json::Value args);
CommandResult handle_spelling_set_words(Engine& engine, json::Value args);
CommandResult handle_spelling_words(Engine& engine, json::Value args);
CommandResult handle_spelling_add_word(Engine& engine, json::Value args);
CommandResult handle_spelling_change(Engine& engine, json::Value args);

std::vector<CommandSpec> register_spelling_commands();

}  // namespace pm
