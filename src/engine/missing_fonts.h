#pragma once
// What an opened document loses to fonts this machine lacks: the families,
// the face set instead, and the frames whose text no longer fits.

#include <string>
#include <vector>

#include "compose/compose_cache.h"
#include "doc/document.h"

namespace pm {

// One warning per missing family ("font `Minion Pro` is missing; its text
// is set in Source Sans 3 Regular"), then, when any is missing and some
// text no longer fits, how many text frames end overset ("8 of 13 text
// frames end overset"). Empty when every family is there. Composes the
// shown stories through `cache`.
std::vector<std::string> missing_font_warnings(const Document& doc, ComposeCache& cache);

}  // namespace pm
