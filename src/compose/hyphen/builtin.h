#pragma once
// The process-wide US English hyphenation tables, built once from the
// compiled-in data and never freed.

#include "compose/hyphen/dictionary.h"
#include "compose/hyphen/patterns.h"

namespace pm {

// Built on first call.
const HyphenationPatterns& hyphenation_patterns();
// Decoded on first call; empty (and logged) when the data cannot be decoded.
const HyphenationDictionary& hyphenation_dictionary();

}  // namespace pm
