#pragma once
// The File family: new documents from presets, opening, saving, reverting,
// closing and switching documents, the recovery folder, and the IDML open
// and export commands. Also the routines that other families share when
// they read or write project files.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"
#include "base/result.h"
#include "doc/document.h"
#include "engine/command.h"
#include "engine/command_error.h"
#include "engine/project_load.h"

namespace pm {

struct Engine;

// The family's entries in menu order.
std::vector<CommandSpec> register_file_commands();

CommandResult handle_file_new(Engine& engine, json::Value args);
CommandResult handle_file_presets(Engine& engine, json::Value args);
CommandResult handle_file_open(Engine& engine, json::Value args);
CommandResult handle_file_open_bytes(Engine& engine, json::Value args);
CommandResult handle_file_save(Engine& engine, json::Value args);
CommandResult handle_file_save_a_copy(Engine& engine, json::Value args);
CommandResult handle_file_revert(Engine& engine, json::Value args);
CommandResult handle_file_recovery_list(Engine& engine, json::Value args);
CommandResult handle_file_recovery_save(Engine& engine, json::Value args);
CommandResult handle_file_recovery_open(Engine& engine, json::Value args);
CommandResult handle_file_serialize(Engine& engine, json::Value args);
CommandResult handle_file_close(Engine& engine, json::Value args);
CommandResult handle_file_activate(Engine& engine, json::Value args);
CommandResult handle_file_open_idml(Engine& engine, json::Value args);
CommandResult handle_file_export_idml(Engine& engine, json::Value args);

// "no document open", "the document has never been saved", "no changes
// since the last save".
Result<void> require_revertible(const Engine& engine);

// Checks the data-merge sources against the file system: status, and a
// source found again through its relative path.
void refresh_data_source_links(Document& doc, const std::optional<std::filesystem::path>& doc_path);
// Records each source's path relative to the folder of the file written.
void set_data_source_relative_paths(Document& doc, const std::filesystem::path& target);
// `target` relative to `folder`: "..\c\d.csv"; the full target on another
// drive; the target's name when it is the folder itself.
std::string relative_path(const std::filesystem::path& folder, const std::filesystem::path& target);

}  // namespace pm
