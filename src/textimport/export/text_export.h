#pragma once
// A story written out as plain text (CR LF between paragraphs, tables as
// tab-separated rows) or as 7-bit RTF with a font table and paragraph and
// character formatting.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/document.h"
#include "doc/story.h"

namespace pm {

std::string export_plain_text(const Story& story);
std::string export_rtf(const Document& doc, const Story& story);

// (start, end) of every run whose own change mark is "deleted".
std::vector<std::pair<std::size_t, std::size_t>> deleted_run_ranges(const std::vector<CharRun>& runs);
// One string per row in [first, end): the cells joined by tabs, line feeds
// inside a cell as spaces.
std::vector<std::string> table_row_texts(const Table& table, std::size_t first, std::size_t end);
// The run's conditions are all document conditions that are hidden.
bool hidden_by_conditions(const Document& doc, const std::vector<std::string>& conditions);

}  // namespace pm
