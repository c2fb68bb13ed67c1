#pragma once
// A story written out as plain text (CR LF between paragraphs, tables as
// tab-separated rows) or as 7-bit RTF with a font table and paragraph and
// character formatting.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/document.h"
#include "doc/story.h"

namespace pm {

// Neither writes notes: the footnote and endnote markers the text holds
// are counted in `warnings` when given, with their notes' text.
std::string export_plain_text(const Story& story, std::vector<std::string>* warnings = nullptr);
std::string export_rtf(const Document& doc, const Story& story, std::vector<std::string>* warnings = nullptr);
// "The markers and text of {n} footnote(s) and endnote(s) were left out."
// when n is not 0.
void note_notes_left_out(std::uint64_t notes, std::vector<std::string>* warnings);

// (start, end) of every run whose own change mark is "deleted".
std::vector<std::pair<std::size_t, std::size_t>> deleted_run_ranges(const std::vector<CharRun>& runs);
// One string per row in [first, end): the cells joined by tabs, line feeds
// inside a cell as spaces.
std::vector<std::string> table_row_texts(const Table& table, std::size_t first, std::size_t end);
// The run's conditions are all document conditions that are hidden.
bool hidden_by_conditions(const Document& doc, const std::vector<std::string>& conditions);

}  // namespace pm
