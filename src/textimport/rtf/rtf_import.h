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
// A file makes at most imported_paragraphs_allowed(its bytes, this)
// paragraphs. The smallest paragraph our writer writes, an empty one with
// every measure 0, is "\pard\ql\li0\ri0\fi0\sb0\sa0\plain\f0\fs0 \par" and a
// line feed: 47 bytes.
inline constexpr std::uint64_t kRtfBytesPerParagraph = 32;

}  // namespace pm
