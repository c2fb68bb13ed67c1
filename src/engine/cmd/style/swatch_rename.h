#pragma once
// Giving a swatch a new name and carrying every use of the old name along.

#include <string_view>

#include "doc/document.h"

namespace pm {

// The fill, stroke and stroke gap, the effect colours and the column rule of
// the item and, for a group, of its members (copied when shared).
void rename_swatch_in_item(Item& item, std::string_view from, std::string_view to);

// Every use of the name in the document: tint bases, colour groups, inks,
// items on spreads and parent spreads, the text of every story (runs,
// paragraph overrides and rules, cells, tables, notes, anchored items; a
// changed story's revision rises), the paragraph, character, object, cell
// and table styles, and the footnote rule. Only what changes is copied.
void rename_swatch_everywhere(Document& doc, std::string_view from, std::string_view to);

}  // namespace pm
