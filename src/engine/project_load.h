#pragma once
// Reading a project file into a document, and the fonts of the "Document
// Fonts" folder beside it: what opening, recovery and snippets share.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "doc/document.h"
#include "engine/command_error.h"

namespace pm {

// A project file's document, its errors worded for the user; what reading
// changed goes to `warnings` (when given).
Result<Document, CommandError> load_project_document(std::string_view bytes,
                                                     std::vector<std::string>* warnings = nullptr);

struct DocumentFonts {
  std::shared_ptr<const void> handle;  // keeps the fonts loaded; null for none
  std::uint64_t faces = 0;
  std::vector<std::string> warnings;  // "Document Fonts: …"
};
// Loads the "Document Fonts" folder beside the document's file and records
// the font set in the document.
DocumentFonts load_document_fonts_folder(Document& doc, const std::filesystem::path& doc_path);

}  // namespace pm
