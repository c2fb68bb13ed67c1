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

namespace pm {

struct Engine;
class SpellDictionary;

// One unknown word: its byte range in the story text and the dictionary of
// its language, which suggestions come from.
struct MisspelledWord {
  std::size_t start = 0;
  std::size_t end = 0;
  const SpellDictionary* dictionary = nullptr;
  friend bool operator==(const MisspelledWord&, const MisspelledWord&) = default;
};

// The unknown words of the story, in text order. A word is checked in the
// language of the run holding its first character; words of a language with
// no installed dictionary, capitalised abbreviations of under six letters
// and words of the user dictionary are not reported.
std::vector<MisspelledWord> find_misspelled_words(const Document& doc, const Story& story,
                                                  const std::vector<std::string>& user_words);
// The dictionary that checks a run in the named language ("English: USA",
// "French"), or none.
const SpellDictionary* spell_dictionary_for_language(std::string_view language);
// At most six dictionary words one edit away from the lowercased word:
// transpositions, then substitutions, deletions and insertions of a to z.
std::vector<std::string> spelling_suggestions(const SpellDictionary& dictionary, std::string_view word);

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
