#pragma once
// The table of contents: a generated story listing the paragraphs of chosen
// styles in page order with their page labels, kept in the document's `toc`
// record so it can be regenerated in place.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/id.h"
#include "base/json/value.h"
#include "base/result.h"
#include "doc/long_doc.h"
#include "engine/command.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;
struct Document;

struct TocLine {
  std::string text;
  std::string page;  // the page label
  std::uint64_t pageIndex = 0;
  std::int64_t yKey = 0;  // tenths of a point
  std::int64_t xKey = 0;
  std::uint8_t level = 1;
};

// From `entries` (the JSON mapping) or `styles` (level = position, at
// most 9); errors under "toc.generate".
Result<std::vector<TocEntry>, CommandError> parse_toc_entries(const json::Value& args);
// The lines in page order, top to bottom, left to right.
std::vector<TocLine> collect_toc_entries(const Document& doc, const std::vector<TocEntry>& entries,
                                         std::optional<Id> leave_out);
// Writes the table into the record's story; the number of lines.
Result<std::size_t, CommandError> build_toc_story(Document& doc, const Toc& toc,
                                                  std::optional<double> tab_width);

Result<void> require_toc(const Engine& engine);

CommandResult handle_toc_generate(Engine& engine, json::Value args);
CommandResult handle_toc_update(Engine& engine, json::Value args);
CommandResult handle_toc_entries(Engine& engine, json::Value args);

std::vector<CommandSpec> register_toc_commands();

}  // namespace pm
