#pragma once
// The edition's commands: printable templates, bleed, printer templates,
// image books with their illustrated table and references, the inserted
// table of contents and the folded notebook.

#include <vector>

#include "base/json/value.h"
#include "doc/doc_error.h"
#include "doc/document.h"
#include "engine/command.h"
#include "engine/kestrova/image_files.h"
#include "geom/point.h"

namespace pm {

struct Engine;

std::vector<CommandSpec> register_kestrova_commands();

CommandResult handle_kestrova_templates(Engine& engine, json::Value args);
CommandResult handle_kestrova_new_from_template(Engine& engine, json::Value args);
CommandResult handle_kestrova_import_images(Engine& engine, json::Value args);
CommandResult handle_kestrova_apply_bleed(Engine& engine, json::Value args);
CommandResult handle_kestrova_printer_template(Engine& engine, json::Value args);
CommandResult handle_kestrova_image_references(Engine& engine, json::Value args);
CommandResult handle_kestrova_update_image_toc(Engine& engine, json::Value args);
CommandResult handle_kestrova_update_image_references(Engine& engine, json::Value args);
CommandResult handle_kestrova_insert_toc(Engine& engine, json::Value args);
CommandResult handle_file_export_folded(Engine& engine, json::Value args);
CommandResult handle_kestrova_folded_test(Engine& engine, json::Value args);

// Files the edition's commands read (printer templates, images): regular
// files of at most 512 MiB.
inline constexpr std::uint64_t kEditionFileLimit = std::uint64_t{512} << 20;

// The throw-away eight-page document of the folded test print.
DocResult<Document> build_folded_test_document(double width_mm, double height_mm, bool french);

std::string title_from_file_name(std::string_view name);
bool page_is_empty(const Document& doc, std::size_t page);
// The frame of an image on the page, in spread coordinates: "trim",
// "margins", or anything else for the page and its bleed.
std::optional<std::pair<std::size_t, Rect>> page_placement_rect(const Document& doc, std::size_t page,
                                                                std::string_view placement);

// "invalid parameters for `{id}`: {msg}".
inline CommandError invalid_params_error_owned(std::string_view id, std::string msg) {
  return CommandError{CommandError::Kind::InvalidParams, std::string(id), std::move(msg)};
}

}  // namespace pm
