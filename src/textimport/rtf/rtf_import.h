#pragma once
// RTF files: the text with its paragraph breaks and special characters, in
// the file's code pages, and bold, italic, underline, strikethrough and
// size; destinations that hold no body text are skipped.

#include <string_view>

#include "base/result.h"
#include "textimport/imported_text.h"

namespace pm {

// Fails with "not an RTF file", or when groups nest past the limit.
Result<ImportedText, TextImportError> import_rtf(std::string_view bytes);

inline constexpr std::size_t kRtfMaxDepth = 256;

}  // namespace pm
