#pragma once
// Which open document a file on disk is: the save commands refuse to write
// over another open document's file, and the book commands make what they
// write into a member's file in the member's open document too.

#include <cstddef>
#include <filesystem>
#include <optional>

namespace pm {

struct Engine;

// The open document, other than `except`, whose file `path` names (the
// same file through another spelling or a link too).
std::optional<std::size_t> document_open_at(const Engine& engine, const std::filesystem::path& path,
                                            std::optional<std::size_t> except);

}  // namespace pm
