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

std::size_t edge_slot(std::uint32_t node, std::uint32_t symbol, std::size_t mask) {
  const std::uint64_t key = std::uint64_t{node} << 32 | symbol;
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

std::size_t symbol_slot(std::string_view piece, std::size_t mask) {
  return std::hash<std::string_view>{}(piece)&mask;
}

// False where `text` holds no byte that white space begins with (U+0009 to
// U+000D, U+0020; U+0085, U+00A0, U+1680, U+2000 to U+205F and U+3000 begin
// with C2, E1, E2 or E3): then the text is one token, or none.
constexpr auto kWhiteSpaceStarts = [] {
  std::array<bool, 256> starts{};
  for (unsigned b : {0x09u, 0x0Au, 0x0Bu, 0x0Cu, 0x0Du, 0x20u, 0xC2u, 0xE1u, 0xE2u, 0xE3u}) starts[b] = true;
  return starts;
}();

bool may_hold_white_space(std::string_view text) {
  if (text.empty()) return true;
  // Eight bytes at a time past those that hold neither a byte below 0x21
  // nor one above 0x7F, then byte by byte.
  std::size_t i = 0;
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    if (((w - 0x21 * kOnes) & ~w & kHighs) != 0 || (w & kHighs) != 0) break;
  }
  for (; i < text.size(); ++i)
    if (kWhiteSpaceStarts[static_cast<unsigned char>(text[i])]) return true;
  return false;
}

// The tokens of an id, counted up to `most` + 1, and whether it starts and
// ends at a token (a list's ids do: one with white space at either end, or
// none but white space, is never matched).
struct IdTokens {
  std::size_t count = 0;
  bool whole = false;
};
IdTokens count_id_tokens(std::string_view id, std::size_t most) {
  if (!may_hold_white_space(id)) return {1, true};
  // White space begins only at those bytes, and no character swallows one
  // (none is a continuation byte): the others are decoded as none.
  IdTokens out;
  bool in_token = false;
  for (std::size_t i = 0; i < id.size();) {
    bool white = false;
    std::size_t size = 1;
    if (kWhiteSpaceStarts[static_cast<unsigned char>(id[i])]) {
      const utf8::Decoded d = utf8::decode(id, i);
      white = is_unicode_white_space(d.cp);
      size = d.size;
    }
    if (white && i == 0) return {};
    if (!white && !in_token && ++out.count > most) return {out.count, true};
    in_token = !white;
    i += size;
  }
  out.whole = in_token;
  return out;
}

// The white space between two tokens of one text.
std::string_view gap_between(std::string_view before, std::string_view after) {
  const char* from = before.data() + before.size();
  return {from, static_cast<std::size_t>(after.data() - from)};
}

}  // namespace

IdListMatcher::IdListMatcher(Names names) : names_(std::move(names)) {
  // Most pieces repeat the one before the last (a token, then " "): those
  // take the number they took then, unhashed.
  std::string_view recent[2];
  std::uint32_t recent_symbol[2] = {kNone, kNone};
  std::size_t turn = 0;
  const auto symbol = [&](std::string_view piece) {
    for (std::size_t k = 0; k < 2; ++k)
      if (recent_symbol[k] != kNone && recent[k].size() == piece.size() &&
          std::memcmp(recent[k].data(), piece.data(), piece.size()) == 0)
        return recent_symbol[k];
    const std::uint32_t n = intern(piece);
    recent[turn] = piece;
    recent_symbol[turn] = n;
    turn ^= 1;
    return n;
  };
  std::vector<std::uint32_t> depth;
  for (const auto& [id, name] : names_) {
    const IdTokens shape = count_id_tokens(id, kLookedUpTokens);
    if (!shape.whole) continue;
    if (shape.count <= kLookedUpTokens) {
      short_token_counts_ |= std::uint32_t{1} << (shape.count - 1);
      longest_short_id_ = std::max(longest_short_id_, id.size());
      continue;
    }
    const std::vector<std::string_view> tokens = idml_tokens(id);
    if (tokens.back().data() + tokens.back().size() != id.data() + id.size()) continue;
    if (nodes_.empty()) {
      nodes_.emplace_back();
      depth.push_back(0);
    }
    std::uint32_t node = 0;
    const auto walk = [&](std::string_view piece) {
      const std::size_t before = nodes_.size();
      const std::uint32_t next = add_child(node, symbol(piece));
      if (nodes_.size() != before) depth.push_back(depth[node] + 1);
      node = next;
    };
    for (std::size_t k = tokens.size(); k-- > 0;) {
      walk(tokens[k]);
      if (k > 0) walk(gap_between(tokens[k - 1], tokens[k]));
    }
    nodes_[node].found = static_cast<std::uint32_t>(ids_.size());
    ids_.push_back(Match{&name, static_cast<std::uint32_t>(tokens.size())});
  }
  if (nodes_.empty()) return;
  // Fail links by depth, each from its parent's (Aho and Corasick).
  std::vector<std::uint32_t> at_depth;  // then: where each depth starts in `order`
  for (const std::uint32_t d : depth) {
    if (d + 1 >= at_depth.size()) at_depth.resize(d + 2, 0);
    ++at_depth[d + 1];
  }
  for (std::size_t d = 1; d < at_depth.size(); ++d) at_depth[d] += at_depth[d - 1];
  std::vector<std::uint32_t> order(nodes_.size());
  for (std::uint32_t v = 0; v < nodes_.size(); ++v) order[at_depth[depth[v]]++] = v;
  depth = {};
  for (const std::uint32_t v : order) {
    if (v == 0) continue;
    Node& n = nodes_[v];
    n.fail = n.parent == 0 ? 0 : step(nodes_[n.parent].fail, n.symbol);
    if (n.found == kNone) n.found = nodes_[n.fail].found;
  }
  nodes_.shrink_to_fit();
  symbols_.shrink_to_fit();
  ids_.shrink_to_fit();
}

std::uint32_t IdListMatcher::intern(std::string_view piece) {
  if ((symbols_.size() + 1) * 2 > symbol_slots_.size()) {
    // Half full at most, so that a probe ends soon.
    symbol_slots_.assign(std::max<std::size_t>(16, symbol_slots_.size() * 2), kNone);
    const std::size_t mask = symbol_slots_.size() - 1;
    for (std::uint32_t n = 0; n < symbols_.size(); ++n) {
      std::size_t at = symbol_slot(symbols_[n], mask);
      while (symbol_slots_[at] != kNone) at = (at + 1) & mask;
      symbol_slots_[at] = n;
    }
  }
  const std::size_t mask = symbol_slots_.size() - 1;
  std::size_t at = symbol_slot(piece, mask);
  for (; symbol_slots_[at] != kNone; at = (at + 1) & mask)
    if (symbols_[symbol_slots_[at]] == piece) return symbol_slots_[at];
  const auto n = static_cast<std::uint32_t>(symbols_.size());
  symbol_slots_[at] = n;
  symbols_.push_back(piece);
  shortest_piece_ = std::min(shortest_piece_, piece.size());
  longest_piece_ = std::max(longest_piece_, piece.size());
  return n;
}

std::uint32_t IdListMatcher::symbol_of(std::string_view piece) const {
  if (piece.size() < shortest_piece_ || piece.size() > longest_piece_) return kNone;
  const std::size_t mask = symbol_slots_.size() - 1;
  for (std::size_t at = symbol_slot(piece, mask); symbol_slots_[at] != kNone; at = (at + 1) & mask)
    if (symbols_[symbol_slots_[at]] == piece) return symbol_slots_[at];
  return kNone;
}

std::uint32_t IdListMatcher::child(std::uint32_t node, std::uint32_t symbol) const {
  const std::size_t mask = edge_slots_.size() - 1;
  for (std::size_t at = edge_slot(node, symbol, mask);; at = (at + 1) & mask) {
    const std::uint32_t c = edge_slots_[at];
    if (c == kNone) return kNone;
    if (nodes_[c].parent == node && nodes_[c].symbol == symbol) return c;
  }
}

void IdListMatcher::place_edge(std::uint32_t c) {
  const std::size_t mask = edge_slots_.size() - 1;
  std::size_t at = edge_slot(nodes_[c].parent, nodes_[c].symbol, mask);
  while (edge_slots_[at] != kNone) at = (at + 1) & mask;
  edge_slots_[at] = c;
}

std::uint32_t IdListMatcher::add_child(std::uint32_t node, std::uint32_t symbol) {
  if (!edge_slots_.empty())
    if (const std::uint32_t c = child(node, symbol); c != kNone) return c;
  // Every node but the root is the child of one edge.
  if (nodes_.size() * 2 > edge_slots_.size()) {
    // Half full at most, so that a probe ends soon.
    edge_slots_.assign(std::max<std::size_t>(16, edge_slots_.size() * 2), kNone);
    for (std::uint32_t c = 1; c < nodes_.size(); ++c) place_edge(c);
  }
  const auto added = static_cast<std::uint32_t>(nodes_.size());
  nodes_.push_back(Node{node, symbol, 0, kNone});
  place_edge(added);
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

std::optional<IdListMatcher::Match> IdListMatcher::short_id_at(std::span<const std::string_view> tokens,
                                                               std::size_t k, std::string& key) const {
  for (std::size_t t = std::min(kLookedUpTokens, tokens.size() - k); t > 0; --t) {
    if ((short_token_counts_ >> (t - 1) & 1) == 0) continue;
    const std::string_view last = tokens[k + t - 1];
    const auto length = static_cast<std::size_t>(last.data() + last.size() - tokens[k].data());
    if (length > longest_short_id_) continue;
    key.assign(tokens[k].data(), length);
    if (const auto it = names_.find(key); it != names_.end())
      return Match{&it->second, static_cast<std::uint32_t>(t)};
  }
  return std::nullopt;
}

std::vector<std::string> IdListMatcher::map(std::string_view text) const {
  std::vector<std::string> out;
  if (names_.empty()) return out;
  const std::vector<std::string_view> tokens = idml_tokens(text);
  // From the end: after token k the automaton stands on the longest long
  // id that the text from token k starts with.
  std::vector<std::uint32_t> longest(nodes_.empty() ? 0 : tokens.size(), kNone);
  if (!nodes_.empty()) {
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
  }
  // A long id is longer than any short one.
  std::string key;
  for (std::size_t k = 0; k < tokens.size();) {
    std::optional<Match> found;
    if (!longest.empty() && longest[k] != kNone)
      found = ids_[longest[k]];
    else if (short_token_counts_ != 0)
      found = short_id_at(tokens, k, key);
    if (!found) {
      ++k;
      continue;
    }
    out.push_back(*found->name);
    k += found->tokens;
  }
  return out;
}

std::vector<std::string> map_id_list(std::string_view text,
                                     const std::unordered_map<std::string, std::string>& names) {
  return IdListMatcher(IdListMatcher::Names(names)).map(text);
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
