#include "doc/edit/options_default.h"

namespace pm {

FootnoteOptions footnote_options_default() { return FootnoteOptions{}; }
EndnoteOptions endnote_options_default() { return EndnoteOptions{}; }
CompositeFontEntry composite_font_entry_default() { return CompositeFontEntry{}; }

bool merge_options_is_default(const MergeOptions& options) { return options == merge_options_default(); }

}  // namespace pm
