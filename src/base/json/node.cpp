#include "base/json/node.h"

#include <algorithm>

namespace pm::json {

void Node::members(std::vector<Node>& values, std::vector<NodeMember>& out, bool keep_repeats) const {
  values.clear();
  out.clear();
  std::vector<std::string_view> keys;
  for (std::size_t i = index_ + 1, end = scope_end(); i < end;) {
    keys.push_back(Node(tape_, strings_, i).as_string());
    values.emplace_back(tape_, strings_, i + 1);
    i = after(i + 1);
  }
  out.reserve(values.size());
  for (std::size_t k = 0; k < values.size(); ++k) out.push_back(NodeMember{keys[k], &values[k]});
  // Written objects are rarely in key order; a stable sort keeps repeats in
  // text order, so the last of each run is the one that counts.
  const auto by_key = [](const NodeMember& a, const NodeMember& b) { return a.key < b.key; };
  if (!std::is_sorted(out.begin(), out.end(), by_key)) std::stable_sort(out.begin(), out.end(), by_key);
  if (keep_repeats) return;
  std::size_t kept = 0;
  for (std::size_t k = 0; k < out.size(); ++k) {
    if (k + 1 < out.size() && out[k + 1].key == out[k].key) continue;
    out[kept++] = out[k];
  }
  out.resize(kept);
}

bool Node::may_hold_true_member(std::string_view key) const {
  if (!is_array() && !is_object()) return false;
  for (std::size_t i = index_ + 1, end = scope_end(); i < end;) {
    switch (static_cast<char>(tape_[i] >> 56)) {
      case '"':
        // The word after a string inside a container is a value or the
        // closing bracket.
        if (static_cast<char>(tape_[i + 1] >> 56) == 't' && Node(tape_, strings_, i).as_string() == key)
          return true;
        ++i;
        break;
      case 'l':
      case 'u':
      case 'd':
        i += 2;
        break;
      default:
        ++i;
    }
  }
  return false;
}

Value Node::to_value() const {
  switch (kind()) {
    case Kind::Null:
      return Value();
    case Kind::Bool:
      return Value(as_bool());
    case Kind::U64:
      return Value(as_u64());
    case Kind::I64:
      return Value::integer(as_i64());
    case Kind::F64:
      return Value(as_f64());
    case Kind::String:
      return Value(as_string());
    case Kind::Array: {
      Array out;
      for (std::size_t i = index_ + 1, end = scope_end(); i < end; i = after(i))
        out.push_back(Node(tape_, strings_, i).to_value());
      return Value(std::move(out));
    }
    case Kind::Object: {
      std::vector<Object::value_type> members;
      for (std::size_t i = index_ + 1, end = scope_end(); i < end; i = after(i + 1))
        members.emplace_back(std::string(Node(tape_, strings_, i).as_string()),
                             Node(tape_, strings_, i + 1).to_value());
      return Value(Object::from_members(std::move(members)));
    }
  }
  return Value();
}

}  // namespace pm::json
