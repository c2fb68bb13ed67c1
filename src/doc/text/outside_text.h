#pragma once
// Text that comes from outside the program (files placed or opened, the
// system clipboard, commands' arguments, data sources) may hold the
// characters a story keeps for marks with records of their own, U+E00A to
// U+E010 (icon fonts use the range). Taken as they are, they would turn into
// footnotes, endnotes, notes and the like that nobody asked for: each way in
// replaces them and names how many it replaced.

#include <cstddef>
#include <string>

#include "base/json/value.h"

namespace pm {

// What stands for a reserved character from outside: U+FFFD, the same three
// UTF-8 bytes long, so that no offset into the text moves.
inline constexpr char32_t kReservedMarkReplacement = 0xFFFD;

// Whether `c` is one of U+E00A to U+E010.
bool is_reserved_mark(char32_t c);

// Replaces each reserved character of `text` in place; returns how many.
std::size_t replace_reserved_marks(std::string& text);

// "{n} character(s) of the range U+E00A–U+E010 were replaced by U+FFFD".
std::string reserved_marks_warning(std::size_t replaced);

// Adds that warning to a command's answer (null becomes an object) when any
// were replaced.
void add_reserved_marks_warning(json::Value& answer, std::size_t replaced);

}  // namespace pm
