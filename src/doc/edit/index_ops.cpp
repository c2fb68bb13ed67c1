#include "doc/edit/index_ops.h"

#include <algorithm>
#include <cctype>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/text/text_unicode.h"

namespace pm {

namespace {

std::string join(const std::vector<std::string>& parts, std::string_view between) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += between;
    out += parts[i];
  }
  return out;
}

// The topic with its pages and cross-references.
std::string entry_text(const IndexSpec& spec, const IndexTopicNode& node, const PageLabelFn& label) {
  std::string text = node.text;
  std::vector<std::string> pages;
  for (const auto& [first, last] : merge_page_ranges(node.pages)) {
    if (first == last)
      pages.push_back(label(first));
    else
      pages.push_back(cat(label(first), spec.pageRange, label(last)));
  }
  if (!pages.empty()) text += spec.followingTopic + join(pages, spec.betweenPages);
  if (!node.see.empty())
    text += cat(pages.empty() ? spec.followingTopic : spec.beforeCrossRef, "See ",
                join(node.see, spec.betweenEntries));
  if (!node.seeAlso.empty())
    text += cat(spec.beforeCrossRef, "See also ", join(node.seeAlso, spec.betweenEntries));
  return text;
}

// The section head of a first-level key: its first letter upper-cased, or
// "Symbols" for digits and everything else.
std::string section_head(const std::string& key) {
  if (key.empty() || key.front() == '\0') return "Symbols";
  const auto [cp, size] = utf8::decode(key, 0);
  if (!is_unicode_alphanumeric(cp) || (cp >= U'0' && cp <= U'9')) return "Symbols";
  if (cp < 0x80) return std::string(1, static_cast<char>(std::toupper(static_cast<int>(cp))));
  return key.substr(0, size);
}

void emit_nested(const IndexSpec& spec, const IndexTopicTree& tree, std::size_t level,
                 const PageLabelFn& label, std::vector<IndexParagraph>& out) {
  for (const auto& [key, node] : tree) {
    out.push_back({entry_text(spec, node, label), cat("Index Level ", std::min<std::size_t>(level, 4))});
    emit_nested(spec, node.children, level + 1, label, out);
  }
}

void collect_run_in(const IndexSpec& spec, const IndexTopicTree& tree, const PageLabelFn& label,
                    std::vector<std::string>& out) {
  for (const auto& [key, node] : tree) {
    out.push_back(entry_text(spec, node, label));
    collect_run_in(spec, node.children, label, out);
  }
}

}  // namespace

IndexSpec index_spec_default() { return IndexSpec{}; }

std::vector<IndexParagraph> generate_index(const IndexSpec& spec, const std::vector<LocatedIndexRef>& refs,
                                           const PageLabelFn& page_label) {
  IndexTopicTree tree;
  for (const LocatedIndexRef& located : refs) {
    const IndexRef& ref = located.ref;
    std::vector<IndexLevel> levels;
    for (std::size_t i = 0; i < ref.topics.size() && levels.size() < kMaxIndexLevels; ++i) {
      const std::string topic(trim_unicode_white_space(ref.topics[i]));
      if (topic.empty()) continue;
      const std::string_view sort = i < ref.sort.size() ? std::string_view(ref.sort[i]) : std::string_view{};
      std::string key = index_sort_key(!sort.empty() ? sort : std::string_view(topic));
      key.push_back('\0');
      key += topic;
      levels.push_back({std::move(key), topic});
    }
    if (levels.empty()) continue;
    IndexTopicNode& node = index_topic_node(tree, levels);
    bool adds_page = true;
    if (const auto* see = std::get_if<RangeSee>(&ref.range)) {
      node.see.push_back(see->value);
      adds_page = false;
    } else if (const auto* also = std::get_if<RangeSeeAlso>(&ref.range)) {
      node.seeAlso.push_back(also->value);
    } else if (std::holds_alternative<RangeSuppressPageRange>(ref.range)) {
      adds_page = false;
    }
    if (adds_page && located.pages) node.pages.push_back(*located.pages);
  }

  std::vector<IndexParagraph> out;
  if (!spec.title.empty()) out.push_back({spec.title, "Index Title"});
  std::optional<std::string> head;
  for (const auto& [key, node] : tree) {
    if (spec.sectionHeadings) {
      std::string this_head = section_head(key);
      if (head != this_head) {
        out.push_back({this_head, "Index Section Head"});
        head = std::move(this_head);
      }
    }
    if (spec.runIn) {
      std::string text = entry_text(spec, node, page_label);
      std::vector<std::string> subs;
      collect_run_in(spec, node.children, page_label, subs);
      if (!subs.empty()) text += ": " + join(subs, spec.betweenEntries);
      out.push_back({std::move(text), "Index Level 1"});
    } else {
      out.push_back({entry_text(spec, node, page_label), "Index Level 1"});
      emit_nested(spec, node.children, 2, page_label, out);
    }
  }
  return out;
}

}  // namespace pm
