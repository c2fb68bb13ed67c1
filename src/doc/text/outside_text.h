#pragma once
// Text that comes from outside the program (files placed or opened, the
// system clipboard, commands' arguments, data sources) may hold the
// characters a story keeps for its marks (story_marks.h: page numbers,
// breaks, notes, anchors, variables; icon fonts use the range), and bytes
// that are not UTF-8. Taken as they are, the first would turn into page
// numbers, breaks, footnotes and the like that nobody asked for, and the
// second into a document no save can write: each way in replaces both and
// names how many it replaced.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"

namespace pm {

struct Story;

// What stands for a reserved character from outside: U+FFFD, the same three
// UTF-8 bytes long, so that no offset into the text moves.
inline constexpr char32_t kReservedMarkReplacement = 0xFFFD;

// Whether `c` is one of the story's marks (kStoryMarkRanges).
bool is_reserved_mark(char32_t c);

// Replaces each reserved character of `text` in place; returns how many.
std::size_t replace_reserved_marks(std::string& text);
// The same, but keeping the marks `keep` accepts.
std::size_t replace_reserved_marks(std::string& text, bool (*keep)(char32_t));
// The marks that stand alone, with no record behind them: page numbers, the
// section name, breaks, indents and variables (Insert Special Character's).
bool is_mark_without_record(char32_t c);
// Replaces each variable marker of `text` that names no variable (its index
// `defined` or more, the document's count); returns how many.
std::size_t replace_undefined_variable_marks(std::string& text, std::size_t defined);

// The records a story's marks stand for, as they are before an edit (one
// entry of each list, compared by identity).
std::vector<const void*> story_record_entries(const Story& story);
// Replaces by U+FFFD each mark in [from, to) of `story`'s text that stands
// for no record it held before the edit (`before`, from
// story_record_entries): one given a fresh empty entry (a footnote, an
// anchored object with nothing in it), a table mark with no table, the
// marker of a variable the document lacks (its index `variables` or more).
// The fresh entries go with their marks; returns how many were replaced.
std::size_t replace_marks_without_records(Story& story, const std::vector<const void*>& before,
                                          std::size_t from, std::size_t to, std::size_t variables);

// Replaces each invalid UTF-8 sequence of `text` by U+FFFD; returns how
// many. Offsets after the first one move.
std::size_t mend_invalid_utf8(std::string& text);

// Replaces by U+FFFD each character that text has no use for and that no
// XML-based format can carry: the control characters other than tab, line
// feed and carriage return, U+FFFE and U+FFFF; returns how many. Offsets
// after the first one move.
std::size_t replace_control_characters(std::string& text);
// "{n} control character(s) or noncharacter(s) were replaced by U+FFFD".
std::string control_characters_warning(std::size_t replaced);

struct OutsideTextMends {
  std::size_t marks = 0;    // reserved characters replaced
  std::size_t invalid = 0;  // invalid UTF-8 sequences replaced

  OutsideTextMends& operator+=(const OutsideTextMends& more) {
    marks += more.marks;
    invalid += more.invalid;
    return *this;
  }
};

// Mends `text` as text from outside in one pass where nothing needs
// mending: its invalid sequences, then (with `marks`) its marks.
OutsideTextMends mend_outside_text(std::string& text, bool marks);
// Whether `text` is UTF-8 throughout, as mend_invalid_utf8 judges it.
bool is_valid_utf8(std::string_view text);

// "{n} character(s) of the ranges U+E000–U+E010 and U+E100–U+E1FF were
// replaced by U+FFFD", the ranges named from kStoryMarkRanges.
std::string reserved_marks_warning(std::size_t replaced);
// The same for text that cannot keep even the replacement: "… were left out".
std::string reserved_marks_left_out_warning(std::size_t left_out);
// "{n} invalid UTF-8 sequence(s) were replaced by U+FFFD".
std::string invalid_utf8_warning(std::size_t replaced);

// The longest paragraph a file may bring in, in bytes of its text, for
// every reader of outside files alike. Composition holds a whole
// paragraph's shaped clusters at once, some 300 bytes for each byte of its
// text, so that a paragraph of this length already takes about 300 MB;
// the longest paragraphs of real documents are a few kilobytes.
inline constexpr std::uint64_t kMaxOutsideParagraphBytes = std::uint64_t{1} << 20;
// The longest text an edit may put in one field of a record (a record's
// name, a hyperlink's address, a variable's text), held by the edit's
// checks (refresh_and_check_edit, engine/edit.h): our IDML writes each as
// one attribute, and its reader takes a tag of at most 16 MiB
// (kIdmlMaxMarkup); such a text escaped at its widest ("&quot;", six bytes
// a byte), in a record's id and its name, stays within it.
inline constexpr std::uint64_t kMaxRecordTextBytes = std::uint64_t{1} << 20;
// The length of the longest paragraph of `story` and of the stories it
// holds (table cells, notes), in bytes.
std::uint64_t longest_paragraph_bytes(const Story& story);
// The same for text whose paragraphs end at line feeds.
std::uint64_t longest_paragraph_bytes(std::string_view text);
// "{what} holds a paragraph of {bytes} bytes; one paragraph may hold at
// most 1048576: break it into shorter paragraphs", for a reader that
// refuses it and an edit that would make one.
std::string too_long_paragraph_text(std::string_view what, std::uint64_t bytes);

// Adds the warnings to a command's answer (null becomes an object) when any
// were replaced: the marks' first, then the invalid sequences'.
void add_reserved_marks_warning(json::Value& answer, std::size_t replaced);
void add_outside_text_warnings(json::Value& answer, const OutsideTextMends& mends);

}  // namespace pm
