#pragma once
// Index references: their topic levels, the page ranges of an entry, and
// the sort keys and topic tree the generated index is built on.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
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

// Trimmed, leading characters that are no letters or digits dropped, lower
// case; the lower-cased text itself when nothing is left.
std::string index_sort_key(std::string_view text);

// One topic of the generated index and its subtopics, keyed by level key.
struct IndexTopicNode {
  std::string text;
  std::vector<PageRange> pages;  // equal ends for one page
  std::vector<std::string> see;
  std::vector<std::string> seeAlso;
  std::map<std::string, IndexTopicNode> children;
};
using IndexTopicTree = std::map<std::string, IndexTopicNode>;

struct IndexLevel {
  std::string key;   // sort key, NUL, trimmed topic
  std::string text;  // the trimmed topic
};
// The node of the last level, made with its parents where missing. The path
// holds at least one level.
IndexTopicNode& index_topic_node(IndexTopicTree& tree, const std::vector<IndexLevel>& levels);

}  // namespace pm
