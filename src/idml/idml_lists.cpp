#include "idml/idml_lists.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "doc/text/text_unicode.h"
#include "idml/idml_names.h"

namespace pm {

std::vector<std::string_view> idml_tokens(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = std::string_view::npos;
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Decoded d = utf8::decode(text, i);
    if (is_unicode_white_space(d.cp)) {
      if (start != std::string_view::npos) out.push_back(text.substr(start, i - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = i;
    }
    i += d.size;
  }
  if (start != std::string_view::npos) out.push_back(text.substr(start));
  return out;
}

std::vector<double> parse_number_list(std::string_view text) {
  std::vector<double> out;
  for (std::string_view token : idml_tokens(text))
    if (auto v = parse_idml_f64(token)) out.push_back(*v);
  return out;
}

std::vector<std::uint8_t> parse_byte_list(std::string_view text) {
  std::vector<std::uint8_t> out;
  for (double v : parse_number_list(text))
    out.push_back(static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)));
  return out;
}

std::vector<double> read_list_item_numbers(std::span<const XmlNode> children, std::string_view item) {
  std::vector<double> out;
  for (const XmlNode& n : children) {
    const XmlElement* e = n.element();
    if (!e || xml_local_name(e->name) != item) continue;
    if (auto v = parse_idml_f64(trim_unicode_white_space(xml_text_content(*e)))) out.push_back(*v);
  }
  return out;
}

std::vector<std::optional<double>> read_numbers_by_name(const XmlElement& element,
                                                        std::span<const std::string_view> names) {
  std::vector<std::optional<double>> out;
  out.reserve(names.size());
  for (std::string_view name : names) out.push_back(xml_attr_f64(element, name));
  return out;
}

std::array<std::optional<double>, 4> read_four_sides(
    const XmlElement& element, const std::function<std::string(std::string_view side)>& name_of) {
  static constexpr std::array<std::string_view, 4> kSides{"Top", "Left", "Bottom", "Right"};
  std::array<std::optional<double>, 4> out;
  for (std::size_t i = 0; i < 4; ++i) out[i] = xml_attr_f64(element, name_of(kSides[i]));
  return out;
}

IdListMatcher::IdListMatcher(const std::unordered_map<std::string, std::string>& names) {
  const auto symbol_of = [&](std::string_view piece) {
    return symbols_.try_emplace(std::string(piece), static_cast<std::uint32_t>(symbols_.size()))
        .first->second;
  };
  std::vector<std::uint32_t> parent{0}, symbol{kNone}, depth{0};
  for (const auto& [id, name] : names) {
    const std::vector<std::string_view> tokens = idml_tokens(id);
    // A list's ids start and end at its tokens: an id with white space at
    // either end is never matched.
    if (tokens.empty() || tokens.front().data() != id.data() ||
        tokens.back().data() + tokens.back().size() != id.data() + id.size())
      continue;
    std::uint32_t node = 0;
    const auto walk = [&](std::string_view piece) {
      const std::uint32_t sym = symbol_of(piece);
      const auto [at, added] =
          edges_.try_emplace(std::uint64_t{node} << 32 | sym, static_cast<std::uint32_t>(nodes_.size()));
      if (added) {
        nodes_.emplace_back();
        parent.push_back(node);
        symbol.push_back(sym);
        depth.push_back(depth[node] + 1);
      }
      node = at->second;
    };
    for (std::size_t k = tokens.size(); k-- > 0;) {
      walk(tokens[k]);
      if (k > 0) {
        const char* gap = tokens[k - 1].data() + tokens[k - 1].size();
        walk(std::string_view(gap, static_cast<std::size_t>(tokens[k].data() - gap)));
      }
    }
    nodes_[node].name = static_cast<std::uint32_t>(names_.size());
    nodes_[node].tokens = static_cast<std::uint32_t>(tokens.size());
    names_.push_back(name);
  }
  // Fail links by depth, each from its parent's (Aho and Corasick).
  std::vector<std::uint32_t> order(nodes_.size());
  for (std::uint32_t v = 0; v < order.size(); ++v) order[v] = v;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return depth[a] < depth[b]; });
  for (std::uint32_t v : order) {
    if (v == 0) continue;
    Node& n = nodes_[v];
    n.fail = parent[v] == 0 ? 0 : step(nodes_[parent[v]].fail, symbol[v]);
    n.found = n.name != kNone ? v : nodes_[n.fail].found;
  }
}

std::optional<std::uint32_t> IdListMatcher::child(std::uint32_t node, std::uint32_t symbol) const {
  if (auto it = edges_.find(std::uint64_t{node} << 32 | symbol); it != edges_.end()) return it->second;
  return std::nullopt;
}

std::uint32_t IdListMatcher::step(std::uint32_t node, std::uint32_t symbol) const {
  if (symbol == kNone) return 0;
  for (;;) {
    if (auto next = child(node, symbol)) return *next;
    if (node == 0) return 0;
    node = nodes_[node].fail;
  }
}

std::vector<std::string> IdListMatcher::map(std::string_view text) const {
  std::vector<std::string> out;
  if (names_.empty()) return out;
  const std::vector<std::string_view> tokens = idml_tokens(text);
  const auto symbol_of = [&](std::string_view piece) {
    const auto it = symbols_.find(piece);
    return it == symbols_.end() ? kNone : it->second;
  };
  // From the end: after token k the automaton stands on the longest id that
  // the text from token k starts with.
  std::vector<std::uint32_t> longest(tokens.size(), kNone);
  std::uint32_t node = 0;
  for (std::size_t k = tokens.size(); k-- > 0;) {
    node = step(node, symbol_of(tokens[k]));
    longest[k] = nodes_[node].found;
    if (k > 0) {
      const char* gap = tokens[k - 1].data() + tokens[k - 1].size();
      node = step(node, symbol_of(std::string_view(gap, static_cast<std::size_t>(tokens[k].data() - gap))));
    }
  }
  for (std::size_t k = 0; k < tokens.size();) {
    if (longest[k] == kNone) {
      ++k;
      continue;
    }
    const Node& found = nodes_[longest[k]];
    out.push_back(names_[found.name]);
    k += found.tokens;
  }
  return out;
}

std::vector<std::string> map_id_list(std::string_view text,
                                     const std::unordered_map<std::string, std::string>& names) {
  return IdListMatcher(names).map(text);
}

std::vector<std::string> split_id_list(std::string_view text) {
  std::vector<std::string> out;
  for (std::string_view token : idml_tokens(text)) out.emplace_back(token);
  return out;
}

std::vector<std::vector<std::string>> read_override_lists(std::span<const XmlElement* const> pages) {
  std::vector<std::vector<std::string>> out;
  out.reserve(pages.size());
  for (const XmlElement* page : pages)
    out.push_back(split_id_list(find_xml_attribute(*page, "OverrideList").value_or("")));
  return out;
}

std::vector<std::string> percent_number_list(std::span<const double> fractions) {
  std::vector<std::string> out;
  out.reserve(fractions.size());
  for (double f : fractions) out.push_back(format_idml_number(f * 100));
  return out;
}

std::vector<double> stripe_edge_list(std::span<const std::pair<double, double>> bands) {
  std::vector<double> out;
  out.reserve(bands.size() * 2);
  for (const auto& [start, width] : bands) {
    out.push_back(start);
    out.push_back(start + width);
  }
  return out;
}

std::vector<std::string> column_edge_list(std::span<const std::array<double, 4>> columns) {
  std::vector<std::string> out;
  out.reserve(columns.size() * 2);
  for (const auto& c : columns) {
    out.push_back(format_idml_number(c[0]));
    out.push_back(format_idml_number(c[2]));
  }
  return out;
}

std::vector<std::string> condition_refs(std::span<const std::string> names) {
  std::vector<std::string> out;
  out.reserve(names.size());
  for (const std::string& name : names) out.push_back("Condition/" + escape_idml_list_id_part(name));
  return out;
}

std::string idml_reference_list(std::span<const std::string> ids) {
  std::string out;
  for (const std::string& id : ids) {
    if (!out.empty()) out += ' ';
    out += id;
  }
  return out;
}

}  // namespace pm
