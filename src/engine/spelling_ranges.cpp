#include "engine/spelling_ranges.h"

#include "engine/spell_check.h"

namespace pm {

std::vector<std::pair<std::size_t, std::size_t>> misspelt_word_ranges(
    const Document& doc, const Story& story, const std::vector<std::string>& user_words) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  for (const MisspelledWord& w : find_misspelled_words(doc, story, user_words))
    out.emplace_back(w.start, w.end);
  return out;
}

}  // namespace pm
