#pragma once
// The selection as a document of its own: what copying, snippets and
// libraries store.

#include <string>

#include "base/result.h"
#include "doc/document.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

// A stand-alone document holding the selected items on its first spread,
// with the stories, assets and styles they need.
Result<Document, CommandError> build_snippet_document(const Engine& engine);
// The project-file bytes of the active document's selection.
Result<std::string, CommandError> snippet_to_project_bytes(const Engine& engine);

}  // namespace pm
