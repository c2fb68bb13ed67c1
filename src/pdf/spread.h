#pragma once
// The page items of one spread on a PDF page, layer by layer with the
// parent items each page shows, and, in a tagged export, the logical
// structure they make.

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include "doc/item.h"
#include "pdf/export.h"
#include "pdf/writer.h"

namespace pm::pdf {

// Draws the whole spread; the caller has clipped the surface and set
// `ctx.pageBox`. A spread index past the document's spreads draws nothing.
void draw_spread_content(PdfExportContext& ctx, PageSurface& surface, std::size_t spread);

// How one of the spread's own items enters a tagged PDF.
enum class TaggedRole { Unmarked, Artifact, Figure, Text };
TaggedRole classify_tagged_item(const Item& item);

// The structure tree: a "Document" root holding, in recorded order, the
// Figures and, for each story marker, one element per paragraph with drawn
// text (P, H1 to H6 with a title, BlockQuote). Consumes the paragraph
// content it uses; what is left is dropped.
StructElement build_structure_tree(
    const Document& doc, const std::vector<PdfExportContext::StructureEntry>& structure,
    std::map<std::pair<Id, std::size_t>, std::vector<MarkedContentRef>>& paragraph_content);

}  // namespace pm::pdf
