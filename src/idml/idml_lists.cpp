#include "idml/idml_lists.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

namespace {

constexpr std::uint64_t kFreeEdge = ~std::uint64_t{0};

std::size_t edge_slot(std::uint64_t key, std::size_t mask) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

// False where `text` holds no byte that white space begins with (U+0009 to
// U+000D, U+0020; U+0085, U+00A0, U+1680, U+2000 to U+205F and U+3000 begin
// with C2, E1, E2 or E3): then the text is one token, or none.
bool may_hold_white_space(std::string_view text) {
  static constexpr auto kStarts = [] {
    std::array<bool, 256> starts{};
    for (unsigned b : {0x09u, 0x0Au, 0x0Bu, 0x0Cu, 0x0Du, 0x20u, 0xC2u, 0xE1u, 0xE2u, 0xE3u})
      starts[b] = true;
    return starts;
  }();
  for (const char c : text)
    if (kStarts[static_cast<unsigned char>(c)]) return true;
  return text.empty();
}

// The white space between two tokens of one text.
std::string_view gap_between(std::string_view before, std::string_view after) {
  const char* from = before.data() + before.size();
  return {from, static_cast<std::size_t>(after.data() - from)};
}

}  // namespace

IdListMatcher::IdListMatcher(const std::unordered_map<std::string, std::string>& names) {
  // Each id's tokens first, so that the edges are sized once.
  std::vector<std::pair<std::vector<std::string_view>, const std::string*>> ids;
  ids.reserve(names.size());
  std::size_t pieces = 0;
  for (const auto& [id, name] : names) {
    std::vector<std::string_view> tokens =
        may_hold_white_space(id) ? idml_tokens(id) : std::vector<std::string_view>{std::string_view(id)};
    // A list's ids start and end at its tokens: an id with white space at
    // either end is never matched.
    if (tokens.empty() || tokens.front().data() != id.data() ||
        tokens.back().data() + tokens.back().size() != id.data() + id.size())
      continue;
    pieces += tokens.size() * 2 - 1;
    ids.emplace_back(std::move(tokens), &name);
  }
  std::size_t slots = 16;
  while (slots < pieces * 2 + 2) slots *= 2;
  edges_.assign(slots, {kFreeEdge, 0});
  nodes_.reserve(pieces + 1);
  std::vector<std::uint32_t> parent{0}, symbol{kNone}, depth{0};
  parent.reserve(pieces + 1);
  symbol.reserve(pieces + 1);
  depth.reserve(pieces + 1);
  // Most pieces repeat the one before the last (a token, then " "): those
  // take the number they took then, unhashed.
  std::string_view recent[2];
  std::uint32_t recent_symbol[2] = {kNone, kNone};
  std::size_t turn = 0;
  const auto intern = [&](std::string_view piece) {
    for (std::size_t k = 0; k < 2; ++k)
      if (recent_symbol[k] != kNone && recent[k].size() == piece.size() &&
          std::memcmp(recent[k].data(), piece.data(), piece.size()) == 0)
        return recent_symbol[k];
    std::uint32_t n;
    if (const auto it = symbols_.find(piece); it != symbols_.end()) {
      n = it->second;
    } else {
      n = static_cast<std::uint32_t>(symbols_.size());
      symbols_.emplace(std::string(piece), n);
      shortest_piece_ = std::min(shortest_piece_, piece.size());
      longest_piece_ = std::max(longest_piece_, piece.size());
    }
    recent[turn] = piece;
    recent_symbol[turn] = n;
    turn ^= 1;
    return n;
  };
  for (const auto& [tokens, name] : ids) {
    std::uint32_t node = 0;
    const auto walk = [&](std::string_view piece) {
      const std::uint32_t sym = intern(piece);
      const std::uint32_t next = add_child(node, sym);
      if (next == parent.size()) {
        parent.push_back(node);
        symbol.push_back(sym);
        depth.push_back(depth[node] + 1);
      }
      node = next;
    };
    for (std::size_t k = tokens.size(); k-- > 0;) {
      walk(tokens[k]);
      if (k > 0) walk(gap_between(tokens[k - 1], tokens[k]));
    }
    nodes_[node].name = static_cast<std::uint32_t>(names_.size());
    nodes_[node].tokens = static_cast<std::uint32_t>(tokens.size());
    names_.push_back(*name);
    one_token_ids_ = one_token_ids_ && tokens.size() == 1;
  }
  // Fail links by depth, each from its parent's (Aho and Corasick).
  std::vector<std::uint32_t> at_depth;  // then: where each depth starts in `order`
  for (const std::uint32_t d : depth) {
    if (d + 1 >= at_depth.size()) at_depth.resize(d + 2, 0);
    ++at_depth[d + 1];
  }
  for (std::size_t d = 1; d < at_depth.size(); ++d) at_depth[d] += at_depth[d - 1];
  std::vector<std::uint32_t> order(nodes_.size());
  for (std::uint32_t v = 0; v < nodes_.size(); ++v) order[at_depth[depth[v]]++] = v;
  for (const std::uint32_t v : order) {
    if (v == 0) continue;
    Node& n = nodes_[v];
    n.fail = parent[v] == 0 ? 0 : step(nodes_[parent[v]].fail, symbol[v]);
    n.found = n.name != kNone ? v : nodes_[n.fail].found;
  }
}

std::uint32_t IdListMatcher::symbol_of(std::string_view piece) const {
  if (piece.size() < shortest_piece_ || piece.size() > longest_piece_) return kNone;
  const auto it = symbols_.find(piece);
  return it == symbols_.end() ? kNone : it->second;
}

std::uint32_t IdListMatcher::child(std::uint32_t node, std::uint32_t symbol) const {
  if (edges_.empty()) return kNone;
  const std::uint64_t key = std::uint64_t{node} << 32 | symbol;
  const std::size_t mask = edges_.size() - 1;
  for (std::size_t at = edge_slot(key, mask);; at = (at + 1) & mask) {
    if (edges_[at].first == key) return edges_[at].second;
    if (edges_[at].first == kFreeEdge) return kNone;
  }
}

std::uint32_t IdListMatcher::add_child(std::uint32_t node, std::uint32_t symbol) {
  if ((edge_count_ + 1) * 2 > edges_.size()) {
    // Half full at most, so that a probe ends soon.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> old(std::max<std::size_t>(16, edges_.size() * 2),
                                                             {kFreeEdge, 0});
    old.swap(edges_);
    const std::size_t mask = edges_.size() - 1;
    for (const auto& entry : old)
      if (entry.first != kFreeEdge) {
        std::size_t at = edge_slot(entry.first, mask);
        while (edges_[at].first != kFreeEdge) at = (at + 1) & mask;
        edges_[at] = entry;
      }
  }
  const std::uint64_t key = std::uint64_t{node} << 32 | symbol;
  const std::size_t mask = edges_.size() - 1;
  std::size_t at = edge_slot(key, mask);
  for (; edges_[at].first != kFreeEdge; at = (at + 1) & mask)
    if (edges_[at].first == key) return edges_[at].second;
  const auto added = static_cast<std::uint32_t>(nodes_.size());
  edges_[at] = {key, added};
  ++edge_count_;
  nodes_.emplace_back();
  return added;
}

std::uint32_t IdListMatcher::step(std::uint32_t node, std::uint32_t symbol) const {
  if (symbol == kNone) return 0;
  for (;;) {
    if (const std::uint32_t next = child(node, symbol); next != kNone) return next;
    if (node == 0) return 0;
    node = nodes_[node].fail;
  }
}

std::vector<std::string> IdListMatcher::map(std::string_view text) const {
  std::vector<std::string> out;
  if (names_.empty()) return out;
  const std::vector<std::string_view> tokens = idml_tokens(text);
  if (one_token_ids_) {
    // The longest id a token starts is the token itself, or none.
    for (const std::string_view token : tokens)
      if (const std::uint32_t sym = symbol_of(token); sym != kNone)
        if (const std::uint32_t node = child(0, sym); node != kNone && nodes_[node].name != kNone)
          out.push_back(names_[nodes_[node].name]);
    return out;
  }
  // From the end: after token k the automaton stands on the longest id that
  // the text from token k starts with.
  std::vector<std::uint32_t> longest(tokens.size(), kNone);
  // The gap before a token is mostly the gap before the last one.
  std::string_view last_gap;
  std::uint32_t last_gap_symbol = kNone;
  std::uint32_t node = 0;
  for (std::size_t k = tokens.size(); k-- > 0;) {
    node = step(node, symbol_of(tokens[k]));
    longest[k] = nodes_[node].found;
    if (k == 0) break;
    const std::string_view gap = gap_between(tokens[k - 1], tokens[k]);
    if (gap != last_gap || last_gap.empty()) {
      last_gap = gap;
      last_gap_symbol = symbol_of(gap);
    }
    node = step(node, last_gap_symbol);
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
