#pragma once
// The fonts a document's text is set in: the list with character counts and
// availability, and replacing one font by another in text and styles.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/json/value.h"
#include "doc/document.h"
#include "engine/command.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

// Characters per (family, style), keys compared byte for byte.
using FontUsage = std::map<std::pair<std::string, std::string>, std::uint64_t>;

// Adds the characters of the story's own text (not its tables or notes) to
// `usage`; a composite font's characters count under its entries' fonts.
void collect_story_fonts(const Document& doc, FontUsage& usage, const Story& story);
// The story texts, table cells and footnotes of the whole document.
FontUsage document_font_usage(const Document& doc);

CommandResult handle_font_list(Engine& engine, json::Value args);
CommandResult handle_font_replace(Engine& engine, json::Value args);

// The registry's own rows: "font.list", "font.replace".
std::vector<CommandSpec> font_registry_entries();

}  // namespace pm
