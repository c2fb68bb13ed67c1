#pragma once
// Document-level routines of the story model: the reading order of stories, default pages and the lookup of
// pages by absolute index.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "base/id.h"
#include "base/shared.h"
#include "doc/document.h"
#include "geom/point.h"

namespace pm {

// (page of the first frame, or the largest value when unplaced; story id)
using ReadingKey = std::pair<std::uint64_t, std::uint64_t>;
ReadingKey story_reading_key(const Document& doc, const Story& story);
// Stories with endnotes, in ascending id.
std::vector<Shared<Story>> stories_with_endnotes(const Document& doc);
// Stories other than `excluded` whose key is below `key`, in ascending id.
std::vector<Shared<Story>> stories_before(const Document& doc, Id excluded, ReadingKey key);
void sort_by_reading_key(std::vector<Shared<Story>>& stories, const Document& doc);

// `count` default pages showing the given parent spread; ids from the
// document's counter, in page order.
std::vector<Page> new_document_pages(Document& doc, Id parent, std::size_t count, std::uint32_t columns,
                                     double gutter, const Margins& margins);
// `count` default pages without a parent, for a parent spread.
std::vector<Page> new_parent_spread_pages(Document& doc, std::size_t count, std::uint32_t columns,
                                          double gutter, const Margins& margins);
// (spread index, page index in it) of each absolute page index, in the order
// given; indices past the last page give nothing.
std::vector<std::pair<std::size_t, std::size_t>> locate_pages(const Document& doc,
                                                              const std::vector<std::size_t>& indices);

}  // namespace pm
