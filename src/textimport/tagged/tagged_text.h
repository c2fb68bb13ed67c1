#pragma once
// Tagged text: plain text with formatting in angle-bracket tags (paragraph
// and character style names, font, face, size, character codes). Read with
// the tags it keeps, written with the same tags.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "doc/document.h"
#include "doc/story.h"
#include "textimport/imported_text.h"

namespace pm {

// UTF-16 after its byte-order mark, else UTF-8 (invalid bytes as U+FFFD,
// leading byte-order marks dropped).
std::string decode_tagged_text(std::string_view bytes);
// The data begins, after white space in its first 64 bytes, with a header
// tag ("<ASCII-", "<UNICODE-" or "<ANSI-").
bool is_tagged_text(std::string_view bytes);
// Tags not kept are counted in one notice. Fails only past the paragraph
// cap.
Result<ImportedText, TextImportError> import_tagged_text(std::string_view bytes);

// The story as tagged text; only the document's conditions are read. What
// tagged text cannot hold (tables, note texts, underline) is named in
// `warnings` when given.
std::string export_tagged_text(const Document& doc, const Story& story,
                               std::vector<std::string>* warnings = nullptr);

}  // namespace pm
