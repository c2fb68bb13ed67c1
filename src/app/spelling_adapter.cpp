#include "app/spelling_adapter.h"

#include "engine/spelling_ranges.h"

namespace pm::app {

overlay::MisspeltRanges HunspellSpellChecker::misspelt(const Document& doc, const Story& story,
                                                       const std::vector<std::string>& user_words) const {
  return misspelt_word_ranges(doc, story, user_words);
}

}  // namespace pm::app
