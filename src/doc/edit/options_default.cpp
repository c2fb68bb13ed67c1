#include "doc/edit/options_default.h"

#include "base/panic.h"
#include "base/utf8.h"
#include "doc/text/text_unicode.h"

namespace pm {

FootnoteOptions footnote_options_default() { return FootnoteOptions{}; }
EndnoteOptions endnote_options_default() { return EndnoteOptions{}; }
IndexSpec index_spec_default() { return IndexSpec{}; }
CompositeFontEntry composite_font_entry_default() { return CompositeFontEntry{}; }

bool merge_options_is_default(const MergeOptions& options) { return options == merge_options_default(); }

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
