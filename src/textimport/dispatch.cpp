#include "textimport/dispatch.h"

#include "base/strings.h"
#include "doc/text/outside_text.h"
#include "textimport/docx/docx_import.h"
#include "textimport/rtf/rtf_import.h"
#include "textimport/tagged/tagged_text.h"
#include "textimport/xlsx/xlsx.h"

namespace pm {

bool is_importable_text_name(std::string_view name) {
  const std::string lower = to_lower_ascii(name);
  for (std::string_view ext : {".txt", ".text", ".md", ".docx", ".rtf", ".xlsx"})
    if (lower.ends_with(ext)) return true;
  return false;
}

std::optional<TextReader> text_reader_for(std::string_view name, std::string_view bytes) {
  const std::string lower = to_lower_ascii(name);
  if (lower.size() >= 5 && lower.ends_with(".xlsx")) return TextReader::Xlsx;
  if (lower.size() >= 5 && lower.ends_with(".docx")) return TextReader::Docx;
  if (bytes.starts_with(std::string_view("PK\x03\x04", 4))) return TextReader::Docx;
  if (lower.ends_with(".rtf") || bytes.starts_with("{\\rtf")) return TextReader::Rtf;
  if (is_tagged_text(bytes)) return TextReader::Tagged;
  if (lower.ends_with(".doc")) return std::nullopt;
  return TextReader::Plain;
}

namespace {

Result<ImportedText, TextImportError> read_text_file(std::string_view name, std::string_view bytes) {
  const std::optional<TextReader> reader = text_reader_for(name, bytes);
  if (!reader)
    return Err(TextImportError{TextImportError::Kind::Unsupported, "legacy Word .doc (save it as .docx)"});
  switch (*reader) {
    case TextReader::Xlsx:
      return import_xlsx_table(bytes);
    case TextReader::Docx:
      return import_docx(bytes);
    case TextReader::Rtf:
      return import_rtf(bytes);
    case TextReader::Tagged:
      return import_tagged_text(bytes);
    case TextReader::Plain:
    case TextReader::Count:
      break;
  }
  std::string text(bytes);
  const std::size_t invalid = mend_invalid_utf8(text);
  ImportedText imported = import_plain_text(text);
  if (invalid > 0) imported.notices.push_back(invalid_utf8_warning(invalid));
  return imported;
}

}  // namespace

Result<ImportedText, TextImportError> open_text_file(std::string_view name, std::string_view bytes) {
  auto imported = read_text_file(name, bytes);
  // Every format alike: what a paragraph costs is the composition's.
  if (imported)
    if (const std::uint64_t longest = longest_paragraph_bytes(imported->story);
        longest > kMaxOutsideParagraphBytes)
      return Err(TextImportError::unreadable(too_long_paragraph_text("the file", longest)));
  return imported;
}

}  // namespace pm
