#pragma once
// Word documents (.docx): paragraphs with their styles and direct
// formatting, runs, breaks, tables as plain grids, footnotes, and a notice
// for the pictures left out.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "textimport/docx/ooxml.h"
#include "textimport/imported_text.h"

namespace pm {

Result<ImportedText, TextImportError> import_docx(std::string_view bytes);

// Each row of a "tbl" as its cells' texts (paragraphs joined with LF).
std::vector<std::vector<std::string>> docx_table_rows(const OoxmlElement& table);

}  // namespace pm
