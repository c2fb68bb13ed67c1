#pragma once
// Where one document's crash-recovery entry lives, and its removal. Kept
// apart from the saving so that the engine can drop an entry on close.

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace pm {

// "<folder>/<uid>.<ext>".
std::filesystem::path recovery_entry_path(const std::filesystem::path& folder, std::uint64_t uid,
                                          std::string_view ext);
// Removes one entry's two files; a missing file is normal.
void clear_recovery_entry(const std::filesystem::path& folder, std::uint64_t uid);

}  // namespace pm
