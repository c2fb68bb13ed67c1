#pragma once
// "Edit Original": the file an external image editor should open for a
// placed graphic. A graphic with a file on disk gives that file; an embedded
// one, or one whose file is gone, is first written beside the document (or
// into a private temporary folder for an unsaved one) and linked to the
// copy, so the editor's changes show up as a modified link.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/id.h"
#include "base/json/value.h"
#include "doc/asset.h"
#include "engine/command_error.h"

namespace pm {

namespace platform {
class Folder;
using SharedFolder = std::shared_ptr<const Folder>;
}  // namespace platform
struct Engine;
struct Item;

CommandResult handle_links_edit_target(Engine& engine, json::Value args);

// The asset of the first graphic in the item: itself, else its group
// members in order, depth first.
std::optional<Id> first_graphic_asset(const Item& item);

// "{stem} images" beside a saved document's file; none for a document never
// saved or a path without a folder, which use the private temporary folder.
std::optional<std::filesystem::path> edit_original_folder(
    const std::optional<std::filesystem::path>& doc_path);

// "image-{id}.{ext}", the extension after the asset's type.
std::string default_extract_name(Id id, std::string_view mime);

// A file in `folder` holding exactly `bytes`: the name itself, or "{stem}
// ({n})" with its extension for n up to 999, reusing an equal file and never
// replacing any other entry. The folder is made when missing.
Result<std::filesystem::path, CommandError> extract_link_for_editing(const std::filesystem::path& folder,
                                                                     std::string_view file_name,
                                                                     const Bytes& bytes);
// The same in a folder held open (the user's own folder of the temporary
// area): every name is looked at and written in what was opened, and the
// copy is remembered as made there (remember_made_copy, linked_files.h), so
// that it is read there too.
Result<std::filesystem::path, CommandError> extract_link_for_editing(const platform::SharedFolder& folder,
                                                                     std::string_view file_name,
                                                                     const Bytes& bytes);

}  // namespace pm
