#pragma once
// Choosing the reader of a text file from its name and first bytes: an
// Excel workbook as a table, Word, RTF, tagged text, else plain text.

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "textimport/imported_text.h"

namespace pm {

// The name ends, in any letter case, in .txt, .text, .md, .docx, .rtf or
// .xlsx.
bool is_importable_text_name(std::string_view name);
// The readers open_text_file chooses among; `Count` counts them.
enum class TextReader : std::uint8_t { Plain, Docx, Rtf, Tagged, Xlsx, Count };
// The reader for a file of that name and first bytes; none for a legacy
// Word .doc, which no reader takes.
std::optional<TextReader> text_reader_for(std::string_view name, std::string_view bytes);

// Reads no disk; fails only for a legacy .doc, a paragraph longer than
// kMaxOutsideParagraphBytes (outside_text.h), else with the reader's error.
Result<ImportedText, TextImportError> open_text_file(std::string_view name, std::string_view bytes);

}  // namespace pm
