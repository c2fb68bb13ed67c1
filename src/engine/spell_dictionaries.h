#pragma once
// The installed Hunspell dictionaries, one per language tag, opened on first
// use and kept for the life of the process. A language with no installed
// dictionary has none, and its words are not checked.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class Hunspell;

namespace pm {

class SpellDictionary {
 public:
  SpellDictionary(std::string name, std::unique_ptr<Hunspell> speller);
  ~SpellDictionary();
  SpellDictionary(const SpellDictionary&) = delete;
  SpellDictionary& operator=(const SpellDictionary&) = delete;

  // Whether the dictionary accepts the word as written (its case rules and
  // affixes apply: "NATION" and "dog’s" are known when "nation" and "dog" are).
  bool knows(std::string_view word) const;
  // The file name the dictionary was read from ("en_US", "fr").
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  // Hunspell keeps scratch state per call: one caller at a time.
  mutable std::mutex mutex_;
  std::unique_ptr<Hunspell> speller_;
};

// The dictionary for a BCP 47 tag: the file of the tag's language and region
// ("en_GB" for "en-GB"), else the language's own ("fr"), else the first
// installed one of that language in name order; none when no file of the
// language is installed.
const SpellDictionary* spell_dictionary_for_tag(std::string_view tag);

}  // namespace pm
