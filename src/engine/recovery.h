#pragma once
// The crash-recovery copies of unsaved documents: "<uid>.pressmere" (the
// project file) and "<uid>.json" (a description) per document.

#include <cstddef>
#include <filesystem>

#include "base/result.h"
#include "engine/command_error.h"
#include "engine/recovery_entry.h"

namespace pm {

struct Engine;

// Writes every unsaved document (the unfilled one during a data-merge
// preview) and removes the entries of saved ones; the count written.
Result<std::size_t, CommandError> save_recovery_entries(const Engine& engine,
                                                        const std::filesystem::path& folder);

}  // namespace pm
