#pragma once
// RTF files: the text with its paragraph breaks and special characters, in
// the file's code pages, and bold, italic, underline, strikethrough, size,
// superscript, subscript and the font table's families; paragraph
// alignment, indents and space before and after; destinations that hold no body text and
// tracked deletions are skipped. Table rows become paragraphs of cells
// separated by tabs; the notices name the tables, the link addresses and
// the text boxes that did not come across.

#include <string_view>

#include "base/result.h"
#include "textimport/imported_text.h"

namespace pm {

// Fails with "not an RTF file", or when groups nest past the limit.
Result<ImportedText, TextImportError> import_rtf(std::string_view bytes);

inline constexpr std::size_t kRtfMaxDepth = 256;

}  // namespace pm
