#pragma once
// The defaults of the document's option records (the index's own is with
// index generation, in index_ops.h).

#include "doc/composite_font.h"
#include "doc/data_merge.h"
#include "doc/note_options.h"

namespace pm {

FootnoteOptions footnote_options_default();
EndnoteOptions endnote_options_default();
CompositeFontEntry composite_font_entry_default();
// merge_options_default is declared with the record.
// Every field equals the default (floats by value, so a NaN never does).
bool merge_options_is_default(const MergeOptions& options);

}  // namespace pm
