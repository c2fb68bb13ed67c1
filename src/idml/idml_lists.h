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
// The matcher keeps the names map and reads its ids where they stand: an
// id of a few tokens (kLookedUpTokens at most) is looked up in it as the
// list's tokens stand, each join no longer than the longest such id, and
// only the longer ids are read into an automaton over tokens (each id its
// tokens and the white space between them), whose pieces are views into
// the map's keys and whose tables grow with the edges it has. A list is
// read in one pass from its end, so that a list costs its length whatever
// the ids hold, and the matcher costs, beside the map, what its long ids
// hold.
class IdListMatcher {
 public:
  using Names = std::unordered_map<std::string, std::string>;
  IdListMatcher() = default;
  explicit IdListMatcher(Names names);
  // Its pieces are views into its own map: a copy is made anew from a copy
  // of the map, a move keeps them.
  IdListMatcher(IdListMatcher&&) = default;
  IdListMatcher& operator=(IdListMatcher&&) = default;
  IdListMatcher(const IdListMatcher& other) : IdListMatcher(Names(other.names_)) {}
  IdListMatcher& operator=(const IdListMatcher& other) {
    if (this != &other) *this = IdListMatcher(other);
    return *this;
  }
  std::vector<std::string> map(std::string_view text) const;

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  struct Node {
    std::uint32_t parent = 0;
    std::uint32_t symbol = kNone;  // of the edge from the parent
    std::uint32_t fail = 0;        // the longest proper suffix that is a node
    // The longest id ending here: this node's or one on its fail chain, by
    // index into ids_ (while building: this node's own).
    std::uint32_t found = kNone;
  };
  struct Match {
    const std::string* name;
    std::uint32_t tokens;
  };
  static constexpr std::size_t kLookedUpTokens = 4;
  // The longest short id the tokens from `k` start with, as their join
  // stands in the list; `key` is the buffer it is looked up in.
  std::optional<Match> short_id_at(std::span<const std::string_view> tokens, std::size_t k,
                                   std::string& key) const;
  std::uint32_t symbol_of(std::string_view piece) const;
  std::uint32_t intern(std::string_view piece);
  std::uint32_t step(std::uint32_t node, std::uint32_t symbol) const;
  std::uint32_t child(std::uint32_t node, std::uint32_t symbol) const;  // kNone when none
  // Adds the edge unless there is one; the child either way.
  std::uint32_t add_child(std::uint32_t node, std::uint32_t symbol);
  void place_edge(std::uint32_t child);

  Names names_;
  // Bit t - 1 set where an id has t tokens, t at most kLookedUpTokens; the
  // bytes of the longest such id.
  std::uint32_t short_token_counts_ = 0;
  std::size_t longest_short_id_ = 0;
  // Every token and every run of white space the long ids hold, numbered; `symbol_slots_` finds their numbers
  // by their text, open addressed (kNone: free).
  std::vector<std::string_view> symbols_;
  std::vector<std::uint32_t> symbol_slots_;
  // The long ids' symbols from last to first, as a trie; node 0 is the
  // root (none while no id is long).
  std::vector<Node> nodes_;
  // The trie's edges, open addressed by parent and symbol: each slot the
  // child (kNone: free), whose Node holds the key.
  std::vector<std::uint32_t> edge_slots_;
  std::vector<Match> ids_;
  // The lengths of the shortest and the longest symbol: a piece past them
  // is none, unhashed.
  std::size_t shortest_piece_ = SIZE_MAX, longest_piece_ = 0;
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
