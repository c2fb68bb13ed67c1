#pragma once
// Page and spread edits: inserting, deleting and moving pages, re-forming
// the spreads from the page sequence, moving a page into another spread,
// parent spreads and the parents pages show.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "doc/doc_error.h"
#include "doc/document.h"

namespace pm {

// The number of pages of the document spreads.
std::size_t document_page_count(const Document& doc);

// Inserts `count` pages after the page at `after` (clamped to the page count)
// or, with none, at the front. Each takes a fresh id, the size, margins and
// columns of the page before the insertion point (the first page at the
// front; the document page size, margins 36, one column and a gutter of 12
// without pages) and the given parent. Returns the new pages' ids.
DocResult<std::vector<Id>> insert_pages(Document& doc, std::optional<std::size_t> after, std::size_t count,
                                        std::optional<Id> parent);
// Deletes the listed pages (indices past the last page and repeats are
// ignored) with the top-level items standing on them; "a document needs at
// least one page" when that would leave none.
DocResult<void> delete_pages(Document& doc, const std::vector<std::size_t>& pages);
// Moves page `from` to index `to`; "no such page {n}" with the larger index.
DocResult<void> move_pages(Document& doc, std::size_t from, std::size_t to);
// Re-forms the document spreads from the page sequence by the facing-pages
// setting; spreads that keep their pages together stay whole. New spreads
// take fresh ids; without ids left the document is left as it is.
void rebuild_spreads(Document& doc);
// Moves a page, with the items standing on it, to the end of another spread,
// which then keeps its pages together.
DocResult<void> pages_to_spread(Document& doc, std::size_t page, std::size_t spread);
// Sets (or, with none, removes) the parent spread of the listed pages.
DocResult<void> set_page_parent(Document& doc, const std::vector<std::size_t>& pages,
                                std::optional<Id> parent);
// Appends a parent spread of one page, or a left and a right one with facing
// pages, of the document page size; returns its id.
DocResult<Id> new_parent_spread(Document& doc, std::string_view prefix, std::string_view name,
                                std::uint32_t columns, double gutter, const Margins& margins);
// The first of "A" to "Z" no parent spread uses as its prefix; else "P" and
// the number of parent spreads + 1.
std::string next_parent_prefix(const Document& doc);

// Pages placed side by side from x 0; a right page followed by a left page
// (right-to-left binding) puts the left one first.
void layout_spread_pages(std::vector<Page>& pages);

}  // namespace pm
