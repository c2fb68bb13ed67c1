#pragma once
// Object libraries and the conveyor: snippets kept outside every document,
// in a library file (or only in memory) or on the content conveyor, and
// placed into whichever document is active.

#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"
#include "base/result.h"
#include "engine/command.h"
#include "engine/command_error.h"
#include "engine/engine.h"

namespace pm {

// "no library open" without one.
Result<void> require_library(const Engine& engine);

// The library in its file form: two-space indented JSON.
std::string library_file_text(const Library& library);
// Writes the file when the library has a path; nothing otherwise.
Result<void, CommandError> save_library_file(const Library& library);
// A library without a path, or the reader's message.
Result<Library> read_library(std::string_view text);

// The twelve commands of the library and the conveyor, in registry order.
std::vector<CommandSpec> register_library_commands();

}  // namespace pm
