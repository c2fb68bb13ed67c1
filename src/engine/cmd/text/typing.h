#pragma once
// Typing and deleting text at the text selection, with the language's
// quotation marks, the user's autocorrect list and change tracking; and the
// character and word steps that deleting and caret movement share.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "base/json/value.h"
#include "doc/story.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

// Letters and digits (any script), the apostrophe and U+2019.
bool is_word_char(char32_t c);
// A letter or digit: ASCII, alphabetic or numeric.
bool is_letter_or_digit(char32_t c);
// The full upper- or lower-case mapping of one character, without language
// or context rules ("ß" gives "SS").
std::string case_mapping(char32_t c, bool upper);

std::size_t next_char_boundary(std::string_view text, std::size_t p);
std::size_t prev_char_boundary(std::string_view text, std::size_t p);
std::size_t next_word_end(std::string_view text, std::size_t p);
std::size_t prev_word_start(std::string_view text, std::size_t p);

// The format a caret at `offset` types in: the run holding the character
// before it (the first non-empty run at 0); the last run when none does;
// nullptr without runs.
const CharFormat* run_format_at_caret(const Story& story, std::size_t offset);

// Opening double, closing double, opening single, closing single.
std::array<std::string_view, 4> quote_marks_for_language(std::string_view language);
// The typed text with straight quotes turned by the marks; `before` is the
// character in front of it.
std::string convert_quotes(std::string_view text, char32_t before,
                           const std::array<std::string_view, 4>& marks);

CommandResult handle_text_insert(Engine& engine, json::Value args);
CommandResult handle_text_delete(Engine& engine, json::Value args);

}  // namespace pm
