#pragma once
// The XML structure of a document: tags on page items and on stretches of
// text, the reading order of the tagged items, the structure XML written from
// them and read back into tagged text frames, and its check against a DTD.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "base/json/value.h"
#include "base/result.h"
#include "doc/document.h"
#include "engine/command.h"
#include "engine/command_error.h"
#include "engine/dtd/dtd.h"

namespace pm {

struct Engine;

// ---- tags ----

// The colour of a new tag: position (tags before it) modulo 6.
inline constexpr std::array<std::array<std::uint8_t, 3>, 6> kXmlTagPalette{{
    {230, 120, 40},
    {60, 140, 220},
    {70, 170, 90},
    {200, 70, 160},
    {150, 110, 220},
    {200, 170, 40},
}};

// A letter, "_" or a non-ASCII alphabetic character first, then letters,
// digits, "-", "." or "_"; never a colon.
bool is_xml_name(std::string_view name);
// "`{name}` isn't a valid XML name".
std::string invalid_xml_name_message(std::string_view name);
// Appends a tag of that name, coloured from the palette, unless one exists.
void ensure_xml_tag(XmlSettings& xml, std::string_view name);
// The same for every name that is an XML name, in their order.
void ensure_xml_tags(XmlSettings& xml, const std::vector<std::string>& names);

// ---- structure and export ----

struct XmlElementRecord {
  std::string tag;
  Id id = 0;
  std::string kind;                 // "text", "graphic" or "object"
  std::optional<std::string> text;  // a text frame's whole story, plain
};

std::vector<Id> xml_reading_order(const Document& doc);
// The same items themselves, valid while `doc` is.
std::vector<const Item*> tagged_items_in_reading_order(const Document& doc);
std::vector<XmlElementRecord> structure_elements(const Document& doc);
// The root name, "Root" when unnamed.
std::string_view xml_root_name(const Document& doc);
// The structure XML file, UTF-8, one line feed after every line.
std::string write_structure_xml(const Document& doc);
// The same, or the first element name it would write that is no XML name
// (root, item tags, mapped and inline tags), which would make it ill-formed.
Result<std::string> write_structure_xml_checked(const Document& doc);
std::string escape_xml_text(std::string_view text);
// Markers (U+E000 to U+E1FF) left out, forced line breaks made line feeds.
std::string plain_story_text(std::string_view text);
// One paragraph [start, end) of the story as XML content, inline tags as
// elements.
std::string paragraph_xml_text(const Story& story, std::size_t start, std::size_t end);

// ---- validation ----

struct ParsedElement {
  std::string name;
  std::vector<std::string> attributes;
  std::vector<ParsedElement> children;
  bool hasText = false;
};

struct ValidationProblem {
  std::string path;
  std::string message;
};

// Validation lists at most this many problems, then one line saying more
// were left out.
inline constexpr std::size_t kMaxValidationProblems = 1000;

std::vector<ValidationProblem> parse_exported_xml(const DtdModel& model, std::string_view text);
void validate_element(const DtdModel& model, const ParsedElement& element, const std::string& path,
                      std::vector<ValidationProblem>& problems);
// The positions in `names` reachable by matching the particle from `start`,
// ascending, without duplicates.
std::vector<std::size_t> match_content_particle(const ContentParticle& particle,
                                                const std::vector<std::string>& names, std::size_t start);
std::string format_content_particle(const ContentParticle& particle);

// ---- commands ----

// The "text" argument, else the UTF-8 file named by "path".
Result<std::string, CommandError> read_path_or_text(const json::Value& args, std::string_view id);
Result<void> require_dtd_loaded(const Engine& engine);
Result<void> require_dtd_to_validate(const Engine& engine);

CommandResult handle_xml_tags(Engine& engine, json::Value args);
CommandResult handle_xml_new_tag(Engine& engine, json::Value args);
CommandResult handle_xml_delete_tag(Engine& engine, json::Value args);
CommandResult handle_xml_tag_text(Engine& engine, json::Value args);
CommandResult handle_xml_tag(Engine& engine, json::Value args);
CommandResult handle_xml_map_style(Engine& engine, json::Value args);
CommandResult handle_xml_structure(Engine& engine, json::Value args);
CommandResult handle_file_export_xml(Engine& engine, json::Value args);
CommandResult handle_xml_load_dtd(Engine& engine, json::Value args);
CommandResult handle_xml_delete_dtd(Engine& engine, json::Value args);
CommandResult handle_xml_validate(Engine& engine, json::Value args);
CommandResult handle_file_import_xml(Engine& engine, json::Value args);

// The twelve entries of the family, in registry order.
std::vector<CommandSpec> register_xml_commands();

}  // namespace pm
