#pragma once
// Cross-reference texts: the shown text of each cross-reference marker,
// filled from its format and its target paragraph, and the page of every
// text anchor of the document that the texts' page numbers come from.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>

#include "base/id.h"
#include "base/shared.h"
#include "compose/composed.h"

namespace pm {

struct Document;
struct Story;
struct CrossRef;

struct AnchorPage {
  std::uint64_t page = 0;  // counted over all spreads from 0
  std::string label;
  friend bool operator==(const AnchorPage&, const AnchorPage&) = default;
};

// The page of every text anchor that lies on one; immutable once built and
// shared by the compositions of one document state.
struct AnchorPageMap {
  std::unordered_map<Id, AnchorPage> pages;
};

// Composes every story that holds text anchors (those that also hold
// cross-references directly, so that building the map never needs the map)
// and notes each anchor's page.
AnchorPageMap build_anchor_page_map(const Document& doc, const ComposeStoryFn& compose);

// The shown text of one cross-reference: "??" when its target is gone, "?"
// for the page number when the anchor's page is not known.
std::string xref_display_text(const Document& doc, const CrossRef& xref, const AnchorPageMap* pages);

// The texts of the cross-reference markers in [start, end) of the story,
// keyed by marker offset; a marker beyond the story's list gets none.
std::map<std::uint64_t, std::string> xref_source_text(const Document& doc, const Story& story,
                                                      std::uint64_t start, std::uint64_t end,
                                                      const AnchorPageMap* pages);
// The same with the number of markers before `start` already counted.
std::map<std::uint64_t, std::string> xref_source_text_from(const Document& doc, const Story& story,
                                                           std::uint64_t start, std::uint64_t end,
                                                           std::size_t markers_before,
                                                           const AnchorPageMap* pages);

}  // namespace pm
