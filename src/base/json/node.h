#pragma once
// A parsed JSON text read where the fast parser left it: a flat tape of
// 64-bit words and a buffer of strings, walked through `Node` views without
// building a value tree. Large documents are read this way: the tree's many
// small allocations cost more than the reading itself in a fresh process,
// where every new page of memory is a page fault.
//
// Nodes see exactly what `parse` would give as a `Value` (the same kinds,
// numbers and strings); objects are seen as `members`, sorted by key with the
// last of repeated keys kept, as `Object` holds them.

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value.h"

namespace pm::json {

class Node;

struct NodeMember {
  std::string_view key;
  const Node* value;  // into the list that holds the members
};

class Node {
 public:
  Node() = default;
  Node(const std::uint64_t* tape, const std::uint8_t* strings, std::size_t index)
      : tape_(tape), strings_(strings), index_(index) {}

  Kind kind() const {
    switch (type()) {
      case 't':
      case 'f':
        return Kind::Bool;
      case 'l':
        return static_cast<std::int64_t>(tape_[index_ + 1]) < 0 ? Kind::I64 : Kind::U64;
      case 'u':
        return Kind::U64;
      case 'd':
        return Kind::F64;
      case '"':
        return Kind::String;
      case '[':
        return Kind::Array;
      case '{':
        return Kind::Object;
      default:
        return Kind::Null;
    }
  }
  bool is_null() const { return kind() == Kind::Null; }
  bool is_array() const { return type() == '['; }
  bool is_object() const { return type() == '{'; }
  bool is_string() const { return type() == '"'; }

  // Valid for the node's own kind only.
  bool as_bool() const { return type() == 't'; }
  std::uint64_t as_u64() const { return tape_[index_ + 1]; }
  std::int64_t as_i64() const { return static_cast<std::int64_t>(tape_[index_ + 1]); }
  double as_f64() const {
    switch (type()) {
      case 'd':
        return std::bit_cast<double>(tape_[index_ + 1]);
      case 'l':
        return static_cast<double>(as_i64());
      default:
        return static_cast<double>(as_u64());
    }
  }
  std::string_view as_string() const {
    const std::uint8_t* at = strings_ + payload();
    std::uint32_t length = 0;
    std::memcpy(&length, at, sizeof length);
    return {reinterpret_cast<const char*>(at + sizeof length), length};
  }

  // An array's elements, in order.
  void elements(std::vector<Node>& out) const {
    out.clear();
    for (std::size_t i = index_ + 1, end = scope_end(); i < end; i = after(i))
      out.emplace_back(tape_, strings_, i);
  }
  // Calls f(node) for each element while it returns true.
  template <class F>
  void for_each_element(F&& f) const {
    for (std::size_t i = index_ + 1, end = scope_end(); i < end; i = after(i))
      if (!f(Node(tape_, strings_, i))) return;
  }
  // The number of elements or members, saturated at 2^24 - 1 (a hint for
  // reserving room).
  std::size_t count_hint() const { return static_cast<std::size_t>((payload() >> 32) & 0xFFFFFFu); }
  std::size_t element_count() const {
    std::size_t n = 0;
    for (std::size_t i = index_ + 1, end = scope_end(); i < end; i = after(i)) ++n;
    return n;
  }
  // The value of an object's member (the last of repeated keys); none when
  // absent or not an object.
  std::optional<Node> find(std::string_view key) const {
    if (!is_object()) return std::nullopt;
    std::optional<Node> found;
    for (std::size_t i = index_ + 1, end = scope_end(); i < end; i = after(i + 1))
      if (Node(tape_, strings_, i).as_string() == key) found = Node(tape_, strings_, i + 1);
    return found;
  }
  // Calls f(key, value) for each member of an object in text order.
  template <class F>
  void for_each_member(F&& f) const {
    for (std::size_t i = index_ + 1, end = scope_end(); i < end; i = after(i + 1))
      f(Node(tape_, strings_, i).as_string(), Node(tape_, strings_, i + 1));
  }
  // False when no object within the node has a member `key` whose value is
  // true; true when one may (a string `key` just before a true counts too):
  // one pass over the tape, for a caller that looks for such members.
  bool may_hold_true_member(std::string_view key) const;

  // An object's members sorted by key, the last of repeated keys kept
  // (with `keep_repeats`, every repeat, in text order, for the record readers
  // that refuse them). `values` holds the member values the members point into.
  void members(std::vector<Node>& values, std::vector<NodeMember>& out, bool keep_repeats = false) const;

  // The value `parse` gives for the same text.
  Value to_value() const;

 private:
  char type() const { return static_cast<char>(tape_[index_] >> 56); }
  std::uint64_t payload() const { return tape_[index_] & ((std::uint64_t{1} << 56) - 1); }
  // The index of the closing bracket of an array or object.
  std::size_t scope_end() const { return static_cast<std::size_t>(payload() & 0xFFFFFFFFu) - 1; }
  // The index of the value after the one at `i`.
  std::size_t after(std::size_t i) const {
    switch (static_cast<char>(tape_[i] >> 56)) {
      case '[':
      case '{':
        return static_cast<std::size_t>(tape_[i] & 0xFFFFFFFFu);
      case 'l':
      case 'u':
      case 'd':
        return i + 2;
      default:
        return i + 1;
    }
  }

  const std::uint64_t* tape_ = nullptr;
  const std::uint8_t* strings_ = nullptr;
  std::size_t index_ = 0;
};

// A text parsed into the tape, which it owns.
class ParsedText {
 public:
  ParsedText(ParsedText&&) noexcept;
  ParsedText& operator=(ParsedText&&) noexcept;
  ~ParsedText();
  Node root() const;

 private:
  struct Impl;
  explicit ParsedText(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  friend std::optional<ParsedText> parse_tape(std::string_view, bool);
};

// The text parsed into a tape; none when `parse` would refuse it or would
// need its slower reader to give its value (malformed text, nesting deeper
// than 127, a number written "-0", integers beyond 64 bits, a byte-order
// mark): read it with `parse` then. `has_room`: the text's buffer holds
// kParseRoom readable bytes past its end, so it is read where it lies.
std::optional<ParsedText> parse_tape(std::string_view text, bool has_room);

}  // namespace pm::json
