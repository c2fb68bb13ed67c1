#pragma once
// Index references: their topic levels, and the page ranges of an entry.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pm {

inline constexpr std::size_t kMaxIndexLevels = 4;

// The first four topics that are not blank, as they stand.
std::vector<std::string> index_topic_levels(const std::vector<std::string>& topics);

using PageRange = std::pair<std::uint64_t, std::uint64_t>;  // (first, last)
// The ranges whose ends differ, in order.
std::vector<PageRange> non_empty_ranges(const std::vector<PageRange>& ranges);
// Sorted without repeats, single pages inside a real range dropped.
std::vector<PageRange> merge_page_ranges(std::vector<PageRange> ranges);

}  // namespace pm
