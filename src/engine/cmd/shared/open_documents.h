#pragma once
// Which open document a file on disk is (engine/open_files.h): the save
// commands refuse to write over another open document's file, and the book
// commands make what they write into a member's file in the member's open
// document too.

#include "base/json/value.h"
#include "base/result.h"
#include "engine/command_error.h"
#include "engine/open_files.h"

namespace pm {

struct Engine;

// `refuse_open_documents_file` for the file a command's `path` argument
// names, when it names one.
Result<void, CommandError> refuse_open_documents_path(const Engine& engine, const json::Value& args,
                                                      bool replaces_library = false);

}  // namespace pm
