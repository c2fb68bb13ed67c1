#pragma once
// The readers' paragraph bound (kMaxOutsideParagraphBytes) held by edits
// too, so that no export writes a paragraph its reader refuses: an edit
// that makes a paragraph longer than it is refused. Only the paragraphs an
// edit touched are measured. A text variable's marker is measured as the
// text the writers put in its place; what else a writer makes longer than
// the story holds it (a cross-reference's text, a table's rows joined, the
// footnote separator) the writer measures as it writes
// (WrittenParagraphs).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/story.h"
#include "doc/text/outside_text.h"

namespace pm {

struct Document;

// What each text variable's marker stands for in what the writers write:
// the bytes of the text they put in its place (text_variable_shown),
// worked out once a variable.
class VariableLengths {
 public:
  explicit VariableLengths(const Document& doc);
  std::uint64_t shown(std::size_t index) const;

 private:
  const Document& doc_;
  mutable std::vector<std::optional<std::uint64_t>> shown_;
};

// The bytes of one paragraph's text as the writers write it: each
// variable's marker counted as its text (none: as the marker).
std::uint64_t written_paragraph_bytes(std::string_view paragraph, const VariableLengths* variables);

// The longest paragraph of `now` among those that differ from `was` (the
// paragraphs of the changed bytes, whole), and the longest of `was` that
// stood in their place, in bytes (variables' markers as their text when
// their lengths are given); both 0 where the texts are the same.
struct TouchedParagraphs {
  std::uint64_t now = 0, was = 0;
};
TouchedParagraphs touched_paragraphs(std::string_view now, std::string_view was,
                                     const VariableLengths* now_variables = nullptr,
                                     const VariableLengths* was_variables = nullptr);

// The length of a paragraph longer than the bound that the edit from `was`
// (none: a new story) made in `now`, its footnotes, endnotes or cells, or
// none; with variables' lengths, as the writers write it. (An editorial
// note's text is no paragraph of the layout: every export and its reader
// carry it whole.) A paragraph that stood longer already is no new fault
// while the edit does not lengthen it.
std::optional<std::uint64_t> too_long_paragraph_made(const Story& now, const Story* was,
                                                     const VariableLengths* now_variables = nullptr,
                                                     const VariableLengths* was_variables = nullptr);

// The length of a paragraph of `now` that a text variable redefined since
// `was` (same index, same name, a longer text) makes longer than the bound
// as the writers write it, where it was not so long before; or none.
std::optional<std::uint64_t> too_long_paragraph_of_variables(const Document& now, const Document& was);

// "the text, each text variable written as its text, holds a paragraph of
// {bytes} bytes; …", as too_long_paragraph_text says it.
std::string too_long_written_paragraph_text(std::uint64_t bytes);

// What makes a paragraph a writer writes longer than the story holds it.
enum class WrittenGrowth : std::uint8_t { Variable, Xref, TableRows, FootnoteSeparator };

// Each paragraph a writer writes, measured in the bytes its reader will
// count as the writer writes it, and the first one past the bound, named by
// where it stands and what made it long. The writer enters each text it
// writes (a story, a note, a cell, a table's rows, a cross-reference's
// text), adds what it writes of the paragraph, and ends each paragraph
// where its reader will; a text left goes back to the paragraph that holds
// it.
class WrittenParagraphs {
 public:
  enum class Kind : std::uint8_t { Story, Footnote, Cell, TableRows, XrefText };
  void enter(Kind kind, std::uint64_t id, std::uint64_t row = 0, std::uint64_t column = 0);
  void leave();
  void add(std::uint64_t bytes) { top().bytes += bytes; }
  void add(std::uint64_t bytes, WrittenGrowth why) {
    add(bytes);
    grew(why);
  }
  // What the paragraph holds that the story's does not.
  void grew(WrittenGrowth why) { top().grown |= std::uint8_t(1u << static_cast<unsigned>(why)); }
  // The paragraph ends: it is judged and the next one begins.
  void end() {
    judge();
    Frame& f = top();
    ++f.index;
    f.bytes = 0;
    f.grown = 0;
  }
  // Judges the paragraph written so far as if it ended here, and goes on.
  void judge() {
    if (top().bytes > kMaxOutsideParagraphBytes && !fault_) name_fault();
  }
  // "{where} would be written {n} bytes long, {with what}; a paragraph its
  // reader takes holds at most 1048576 bytes", for the first paragraph past
  // the bound ("paragraph 1 of footnote 2, in paragraph 3 of story 12, …");
  // none while every one is within it.
  const std::optional<std::string>& fault() const { return fault_; }

 private:
  struct Frame {
    Kind kind;
    std::uint64_t id, row, column;
    std::uint64_t index = 0;  // of the paragraph being written
    std::uint64_t bytes = 0;
    std::uint8_t grown = 0;
  };
  void name_fault();
  // The innermost text; a writer that entered none writes a story.
  Frame& top() {
    if (frames_.empty()) [[unlikely]]
      enter(Kind::Story, 0);
    return frames_.back();
  }
  std::vector<Frame> frames_;
  std::optional<std::string> fault_;
};

}  // namespace pm
