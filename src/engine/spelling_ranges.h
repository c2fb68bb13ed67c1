#pragma once
// The spelling check as byte ranges, for readers outside the command
// families (the canvas marks words the dictionaries do not know).

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "doc/document.h"

namespace pm {

// The unknown words of the story, in text order, as [start, end) byte
// ranges: the same words the spelling check reports.
std::vector<std::pair<std::size_t, std::size_t>> misspelt_word_ranges(
    const Document& doc, const Story& story, const std::vector<std::string>& user_words);

}  // namespace pm
