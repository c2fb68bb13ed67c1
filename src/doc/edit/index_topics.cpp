#include "doc/edit/index_topics.h"

#include <algorithm>

#include "base/panic.h"
#include "base/utf8.h"
#include "doc/text/text_unicode.h"

namespace pm {

namespace {

bool is_blank(const std::string& s) { return trim_unicode_white_space(s).empty(); }

}  // namespace

std::vector<std::string> index_topic_levels(const std::vector<std::string>& topics) {
  std::vector<std::string> out;
  for (const std::string& t : topics) {
    if (out.size() == kMaxIndexLevels) break;
    if (!is_blank(t)) out.push_back(t);
  }
  return out;
}

std::vector<PageRange> non_empty_ranges(const std::vector<PageRange>& ranges) {
  std::vector<PageRange> out;
  for (const PageRange& r : ranges)
    if (r.first != r.second) out.push_back(r);
  return out;
}

std::vector<PageRange> merge_page_ranges(std::vector<PageRange> ranges) {
  std::sort(ranges.begin(), ranges.end());
  ranges.erase(std::unique(ranges.begin(), ranges.end()), ranges.end());
  std::vector<PageRange> real = non_empty_ranges(ranges);
  std::erase_if(ranges, [&](const PageRange& r) {
    if (r.first != r.second) return false;
    return std::any_of(real.begin(), real.end(),
                       [&](const PageRange& x) { return x.first <= r.first && r.first <= x.second; });
  });
  return ranges;
}

std::string index_sort_key(std::string_view text) {
  std::string_view rest = trim_unicode_white_space(text);
  while (!rest.empty()) {
    char32_t c = utf8::decode(rest, 0).cp;
    bool keep = c < 0xAA ? ((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'))
                         : is_unicode_alphanumeric(c);
    if (keep) break;
    rest.remove_prefix(utf8::decode(rest, 0).size);
  }
  std::string key = unicode_lower(rest);
  return key.empty() ? unicode_lower(text) : key;
}

IndexTopicNode& index_topic_node(IndexTopicTree& tree, const std::vector<IndexLevel>& levels) {
  if (levels.empty()) panic("index_topic_node: an empty topic path");
  IndexTopicTree* map = &tree;
  IndexTopicNode* node = nullptr;
  for (const IndexLevel& level : levels) {
    auto it = map->find(level.key);
    if (it == map->end()) it = map->emplace(level.key, IndexTopicNode{level.text, {}, {}, {}, {}}).first;
    node = &it->second;
    map = &node->children;
  }
  return *node;
}

}  // namespace pm
