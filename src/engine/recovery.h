#pragma once
// The crash-recovery copies of unsaved documents: "<uid>.pressmere" (the
// project file) and "<uid>.json" (a description) per document.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "base/json/value.h"
#include "base/result.h"
#include "engine/command_error.h"
#include "engine/recovery_entry.h"

namespace pm {

struct Engine;

// One entry found in a folder: its number and its description (an empty
// object when the description is missing or not a JSON object).
struct RecoveryEntry {
  std::uint64_t uid = 0;
  json::Object description;
};

// "Pressmere/Recovery" in the per-user state folder (APPDATA, else
// $XDG_STATE_HOME or ~/.local/state); none when the system names none.
std::optional<std::filesystem::path> recovery_folder_path();

// Sets the engine's folder and keeps new documents from drawing the number
// of an entry already in it.
void use_recovery_folder(Engine& engine, std::filesystem::path folder);
// Raises the uid counter above the highest entry number in the folder.
void reserve_recovery_uids(const std::filesystem::path& folder);

// Writes every unsaved document (the unfilled one during a data-merge
// preview) and removes the entries of saved ones; the count written. The
// engine's own folder is made for the user alone (mode 0700).
Result<std::size_t, CommandError> save_recovery_entries(const Engine& engine,
                                                        const std::filesystem::path& folder);
// The entries of the folder by ascending number; unreadable folders and
// foreign files give nothing.
std::vector<RecoveryEntry> list_recovery_entries(const std::filesystem::path& folder);
// Opens each entry that reads as a project as a new unsaved document; the
// new documents' indices in order. An entry of another folder is removed; one
// of the engine's own folder stays, under the document's number, until the
// document is saved, closed or written again (an entry already open is
// passed over).
std::vector<std::size_t> reopen_recovery_documents(Engine& engine, const std::filesystem::path& folder);

}  // namespace pm
