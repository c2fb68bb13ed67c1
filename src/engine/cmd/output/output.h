#pragma once
// The export commands: PDF and the printed booklet, and the EPUB, HTML and
// text exports, which answer "not available" until their writers exist.

#include <cstddef>
#include <vector>

#include "base/json/value.h"
#include "base/result.h"
#include "engine/command.h"
#include "pdf/export.h"

namespace pm {

// The PDF export options from the command's arguments: `pages` ("all" or
// "1-3,5"; absent or null for all), `spreads`, `bleed`, `marks` (true, or an
// object of `crop`, `bleed`, `pageInfo`, `weight`, `offset`), `standard`,
// `compressImages`, `tagged`, `media`, `title`, `author`. Streams are always
// compressed and the clock is never fixed. Errors are the export's own texts
// ("bad page range `…`", "page 4 does not exist") or an unknown standard.
Result<pdf::PdfExportOptions> parse_pdf_export_options(const json::Value& args, std::size_t page_count);

// The number of pages of all document spreads.
std::size_t document_page_total(const Document& doc);

std::vector<CommandSpec> register_export_commands();

}  // namespace pm
