#pragma once
// The defaults of the document's option records, and the sort keys and
// topic tree of index generation.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/composite_font.h"
#include "doc/data_merge.h"
#include "doc/note_options.h"

namespace pm {

FootnoteOptions footnote_options_default();
EndnoteOptions endnote_options_default();
IndexSpec index_spec_default();
CompositeFontEntry composite_font_entry_default();
// merge_options_default is declared with the record.
// Every field equals the default (floats by value, so a NaN never does).
bool merge_options_is_default(const MergeOptions& options);

// Trimmed, leading characters that are no letters or digits dropped, lower
// case; the lower-cased text itself when nothing is left.
std::string index_sort_key(std::string_view text);

// One topic of the generated index and its subtopics, keyed by level key.
struct IndexTopicNode {
  std::string text;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> pages;  // (first, last); equal for one page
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
