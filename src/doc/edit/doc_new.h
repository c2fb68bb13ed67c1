#pragma once
// Making a new document from the new-document options.

#include "doc/document.h"
#include "doc/edit/presets.h"

namespace pm {

// A new document: the options' settings; one layer "Layer 1" (the first id);
// the parent spread "A" "Parent" carrying the margins, columns and gutter;
// `pages` pages (0 as 1) showing that parent, laid out in spreads by the
// facing-pages setting; one section from the first page numbered from
// `startPage` (0 as 1); the default swatches, styles, text variables,
// cross-reference formats, note and merge options; created now.
Document document_new(const NewDocumentOptions& options);

}  // namespace pm
