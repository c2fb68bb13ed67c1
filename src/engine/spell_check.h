#pragma once
// The word scan of a story against the dictionary of each run's language and
// the document's user dictionary, and suggestions: what the spelling commands
// and the canvas's marks share.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "doc/document.h"

namespace pm {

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
// Whether the lowercased word is one of the document's own words.
bool in_user_words(const std::vector<std::string>& user_words, std::string_view lowered);
// The dictionary that checks a run in the named language ("English: USA",
// "French"), or none.
const SpellDictionary* spell_dictionary_for_language(std::string_view language);
// At most six dictionary words one edit away from the lowercased word:
// transpositions, then substitutions, deletions and insertions of a to z.
std::vector<std::string> spelling_suggestions(const SpellDictionary& dictionary, std::string_view word);

}  // namespace pm
