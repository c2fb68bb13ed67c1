#pragma once
// The files the program holds open: each open document's, the open book's
// and the open library's. Every writer of a file the user names asks here
// first (the engine's commands and the interface's writer alike), so that
// no export replaces a document's saved work while it shows as saved.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

// The open document, other than `except`, whose file `path` names (the
// same file through another spelling or a link too).
std::optional<std::size_t> document_open_at(const Engine& engine, const std::filesystem::path& path,
                                            std::optional<std::size_t> except);

// The other files the program holds open that `path` names (the same file
// through another spelling or a link too): "the open book" or "the open
// library", whose every change is written to its file; none for any other.
std::optional<std::string_view> held_file_at(const Engine& engine, const std::filesystem::path& path);

// An export, a snippet, a book or a library written over an open document's
// file (the active one's too) would replace that document's saved work
// while it shows as saved: refused, naming the document. The same for the
// open book's and library's own files, which the next change there would
// write over again.
// `replaces_library`: the command puts a new library in the open one's
// place, whose file is then its own to write (as a Save As onto the
// active document's own file).
Result<void, CommandError> refuse_open_documents_file(const Engine& engine,
                                                      const std::filesystem::path& target,
                                                      bool replaces_library = false);

}  // namespace pm
