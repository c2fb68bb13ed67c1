#include "format/deep_groups.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json/sax.h"
#include "base/strings.h"
#include "doc/item.h"
#include "geom/transform.h"

namespace pm {

namespace {

// Containers open at once, past which the text is refused whatever it
// holds: about 100,000 groups, each taking three.
constexpr std::size_t kMaxOpenContainers = 300'000;

std::optional<Affine> affine_of(const json::Value* v) {
  if (!v) return Affine{};
  if (!v->is_array() || v->as_array().size() != 6) return std::nullopt;
  double m[6];
  for (std::size_t i = 0; i < 6; ++i) {
    const json::Value& e = v->as_array()[i];
    if (!e.is_number()) return std::nullopt;
    m[i] = e.as_f64();
  }
  return Affine{m[0], m[1], m[2], m[3], m[4], m[5]};
}

json::Value affine_value(const Affine& m) { return json::Value(json::Array{m.a, m.b, m.c, m.d, m.e, m.f}); }

// The member list of a group item's value, or null when it is no group.
json::Array* group_members(json::Value& item) {
  if (!item.is_object()) return nullptr;
  auto content = item.as_object().find("content");
  if (content == item.as_object().end() || !content->second.is_object()) return nullptr;
  const json::Value* type = content->second.find("type");
  if (!type || !type->is_string() || type->as_string() != "group") return nullptr;
  auto items = content->second.as_object().find("items");
  if (items == content->second.as_object().end() || !items->second.is_array()) return nullptr;
  return &items->second.as_array();
}

class FlatteningBuilder : public json::SaxHandler {
 public:
  json::Value root;
  std::size_t dissolved = 0;
  std::string fault;

  bool null() override { return put(json::Value()); }
  bool boolean(bool b) override { return put(json::Value(b)); }
  bool number_unsigned(std::uint64_t u) override { return put(json::Value(u)); }
  bool number_integer(std::int64_t i) override {
    // "-0" arrives as 0 and is the float -0.0, as the value reader has it.
    return put(i == 0 ? json::Value(-0.0) : json::Value::integer(i));
  }
  bool number_float(double d, std::string_view) override { return put(json::Value(d)); }
  bool string(std::string& s) override { return put(json::Value(std::move(s))); }
  bool start_object() override { return open(true); }
  bool key(std::string& k) override {
    open_.back().key = std::move(k);
    return true;
  }
  bool end_object() override {
    Open top = std::move(open_.back());
    open_.pop_back();
    json::Value item(json::Object::from_members(std::move(top.members)));
    // A group that would stand deeper than the limit gives its members to
    // the list it was to join, placed as they were drawn.
    if (!open_.empty() && open_.back().group_list && group_lists_ + 1 > kMaxGroupDepth) {
      if (json::Array* members = group_members(item)) {
        const std::optional<Affine> outer = affine_of(item.find("xf"));
        for (json::Value& member : *members) {
          if (outer && member.is_object()) {
            if (const auto inner = affine_of(member.find("xf")))
              member.as_object().insert_or_assign("xf", affine_value(affine_multiply(*outer, *inner)));
          }
          open_.back().elements.push_back(std::move(member));
        }
        ++dissolved;
        return true;
      }
    }
    return put(std::move(item));
  }
  bool start_array() override { return open(false); }
  bool end_array() override {
    Open top = std::move(open_.back());
    open_.pop_back();
    if (top.group_list) --group_lists_;
    return put(json::Value(std::move(top.elements)));
  }

 private:
  struct Open {
    bool is_object = false;
    bool group_list = false;  // the member list of a group's content
    std::string opened_as;    // the key it is the value of; empty in an array
    json::Array elements;
    std::vector<json::Object::value_type> members;
    std::string key;
  };

  bool put(json::Value v) {
    if (open_.empty()) {
      root = std::move(v);
    } else if (Open& top = open_.back(); top.is_object) {
      top.members.emplace_back(std::move(top.key), std::move(v));
    } else {
      top.elements.push_back(std::move(v));
    }
    return true;
  }

  bool open(bool is_object) {
    Open next;
    next.is_object = is_object;
    if (!open_.empty() && open_.back().is_object) next.opened_as = open_.back().key;
    next.group_list =
        !is_object && next.opened_as == "items" && !open_.empty() && open_.back().opened_as == "content";
    // What nests inside the dissolved groups counts as if it stood in the
    // deepest group kept: three levels (item, content, list) per group.
    const std::size_t lists = group_lists_ + (next.group_list ? 1 : 0);
    const std::size_t excess = lists > kMaxGroupDepth ? lists - kMaxGroupDepth : 0;
    const std::size_t depth = open_.size() + 1;
    if (depth > kMaxOpenContainers || depth - std::min(depth, 3 * excess) > json::kMaxDepth) {
      fault = depth > kMaxOpenContainers ? cat("groups nested more than ", kMaxOpenContainers / 3, " deep")
                                         : cat("nesting deeper than ", json::kMaxDepth, " levels");
      return false;
    }
    if (next.group_list) ++group_lists_;
    open_.push_back(std::move(next));
    return true;
  }

  std::vector<Open> open_;
  std::size_t group_lists_ = 0;  // group member lists open
};

}  // namespace

Result<FlattenedProjectText> parse_flattening_deep_groups(std::string_view text) {
  FlatteningBuilder builder;
  if (auto parsed = json::sax_parse(text, builder); !parsed) {
    if (!builder.fault.empty()) return Err(builder.fault);
    return Err(parsed.error());
  }
  return FlattenedProjectText{std::move(builder.root), builder.dissolved};
}

}  // namespace pm
