#pragma once
// The sample document: a four-page magazine built in code, pictures
// included, opened by "file.newSample" as a new document without a file.

#include <optional>
#include <string>
#include <string_view>

#include "base/id.h"
#include "base/json/value.h"
#include "base/result.h"
#include "doc/document.h"
#include "engine/command.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

// The magazine, or the message of the step that failed.
Result<Document> build_sample_document();
// The magazine; a blank letter-size document should its build ever fail.
Document sample_document_or_blank();

// Computes a dusk landscape of width × height pixels (tone 0 to 1 shifts
// the sky and the hills), encodes it as PNG and adds it to the document's
// assets under the next id, which it returns.
Id generate_sample_landscape(Document& doc, std::string_view name, std::uint32_t width, std::uint32_t height,
                             float tone);

// {} → {"index": the new document's position}.
CommandResult handle_file_new_sample(Engine& engine, json::Value args);

// The row of the file command table.
CommandSpec file_new_sample_command();

}  // namespace pm
