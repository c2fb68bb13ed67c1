#pragma once
// IDML values packed into one attribute ("GeometricBounds", "ItemTransform",
// "AppliedConditions") or spread over "ListItem" children, unpacked for the
// import and packed back for the export. Tokens are separated by Unicode
// White_Space; what does not read is skipped, and callers check lengths.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "idml/xml_tree.h"

namespace pm {

// Readers.
std::vector<double> parse_number_list(std::string_view text);
// Each number clamped to 0..255, its fraction dropped.
std::vector<std::uint8_t> parse_byte_list(std::string_view text);
std::vector<double> read_list_item_numbers(std::span<const XmlNode> children, std::string_view item);
std::vector<std::optional<double>> read_numbers_by_name(const XmlElement& element,
                                                        std::span<const std::string_view> names);
// Top, Left, Bottom, Right, each name made by the caller from its side word.
std::array<std::optional<double>, 4> read_four_sides(
    const XmlElement& element, const std::function<std::string(std::string_view side)>& name_of);
// The attributes the writer fills with a white-space separated list of
// Self ids; each id escapes its own white space (escape_idml_list_id_part).
inline constexpr std::array<std::string_view, 3> kIdmlReferenceListAttributes{"AppliedConditions",
                                                                              "StoryList", "OverrideList"};
// The names of the ids a list of references holds, in order, where `names`
// maps the package's own Self ids of that kind to names. The longest id
// that starts at a token and ends at white space or the end is taken
// first, so that an id holding white space (which another writer may leave
// unescaped) is found whole; a token no id starts is skipped.
//
// The ids are read once into one automaton over tokens: each id is its
// tokens and the white space between them, and a list is read in one pass
// from its end, so that a list costs its length whatever the ids hold.
class IdListMatcher {
 public:
  IdListMatcher() = default;
  explicit IdListMatcher(const std::unordered_map<std::string, std::string>& names);
  std::vector<std::string> map(std::string_view text) const;

 private:
  struct TransparentHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  static constexpr std::uint32_t kNone = UINT32_MAX;
  struct Node {
    std::uint32_t fail = 0;       // the longest proper suffix that is a node
    std::uint32_t found = kNone;  // the longest id ending here: this node or one on its fail chain
    std::uint32_t name = kNone;   // the id this node completes, by index into names_
    std::uint32_t tokens = 0;     // the tokens of that id
  };
  std::uint32_t symbol_of(std::string_view piece) const;
  std::uint32_t step(std::uint32_t node, std::uint32_t symbol) const;
  std::uint32_t child(std::uint32_t node, std::uint32_t symbol) const;  // kNone when none
  // Adds the edge unless there is one; the child either way.
  std::uint32_t add_child(std::uint32_t node, std::uint32_t symbol);

  // Every token and every run of white space the ids hold, numbered.
  std::unordered_map<std::string, std::uint32_t, TransparentHash, std::equal_to<>> symbols_;
  // The ids' symbols from last to first, as a trie; node 0 is the root.
  std::vector<Node> nodes_{Node{}};
  // The trie's edges, open addressed by node << 32 | symbol (all ones: free).
  std::vector<std::pair<std::uint64_t, std::uint32_t>> edges_;
  std::size_t edge_count_ = 0;
  std::vector<std::string> names_;
  // The lengths of the shortest and the longest symbol: a piece past them
  // is none, unhashed.
  std::size_t shortest_piece_ = SIZE_MAX, longest_piece_ = 0;
  // Whether every id is one token: then a list is looked up token by token.
  bool one_token_ids_ = true;
};
// One list read with a matcher made for it; a reader of many lists keeps
// one IdListMatcher.
std::vector<std::string> map_id_list(std::string_view text,
                                     const std::unordered_map<std::string, std::string>& names);
std::vector<std::string> split_id_list(std::string_view text);
// The "OverrideList" tokens of each page, in page order.
std::vector<std::vector<std::string>> read_override_lists(std::span<const XmlElement* const> pages);

// Builders.
std::vector<std::string> percent_number_list(std::span<const double> fractions);
// Start and start + width of each (start, width) band.
std::vector<double> stripe_edge_list(std::span<const std::pair<double, double>> bands);
// Left and right of each (left, top, right, bottom) column.
std::vector<std::string> column_edge_list(std::span<const std::array<double, 4>> columns);
std::vector<std::string> condition_refs(std::span<const std::string> names);
// The ids joined by single spaces: the value of a list of references.
std::string idml_reference_list(std::span<const std::string> ids);
// "u" and the key, in key order.
template <class T>
std::vector<std::string> self_id_list(const std::map<std::uint64_t, T>& ids) {
  std::vector<std::string> out;
  out.reserve(ids.size());
  for (const auto& entry : ids) out.push_back("u" + std::to_string(entry.first));
  return out;
}

// The white-space separated tokens of a text.
std::vector<std::string_view> idml_tokens(std::string_view text);

}  // namespace pm
