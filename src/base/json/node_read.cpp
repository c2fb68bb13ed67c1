#include "base/json/node_read.h"

#include <algorithm>
#include <memory>

#include "base/json/field_lookup.h"
#include "base/strings.h"

namespace pm::json {

std::string describe(const Node& n) {
  if (n.is_array()) return "sequence";
  if (n.is_object()) return "map";
  return describe(n.to_value());
}

Error invalid_type(const Node& found, std::string_view expected) {
  return Error(cat("invalid type: ", describe(found), ", expected ", expected));
}

Value members_value(std::span<const NodeMember> members) {
  std::vector<Object::value_type> out;
  out.reserve(members.size());
  for (const NodeMember& m : members) out.emplace_back(std::string(m.key), m.value->to_value());
  return Value(Object::from_members(std::move(out)));
}

namespace {

Result<void> read_array_node(const RecordDesc& d, const NodeFieldList& fields, void* rec, const Node& n,
                             const Ctx& c, std::string_view expecting) {
  std::vector<Node> elements;
  n.elements(elements);
  const std::size_t count = d.fields.size();
  for (std::size_t i = 0; i < count; ++i) {
    const FieldDesc& f = d.fields[i];
    if (i < elements.size()) {
      auto r = fields[i].read(rec, elements[i], c);
      if (!r) return r;
    } else if (f.absence == Absence::Default) {
      f.ops->set_default(rec);
    } else if (f.absence == Absence::Optional) {
      f.ops->set_none(rec);
    } else {
      return Err(invalid_length(i, cat(expecting, " with ", count, count == 1 ? " element" : " elements")));
    }
  }
  if (elements.size() > count) return Err(too_many_elements(elements.size(), count, c));
  return {};
}

Result<void> read_adjacent_node(const VariantDesc& d, std::span<const NodeAltOps> alts, void* var,
                                const Node& n, const Ctx& c) {
  if (n.is_object()) {
    std::vector<Node> values;
    std::vector<NodeMember> members;
    n.members(values, members);
    std::optional<std::size_t> idx;
    const Node* held = nullptr;  // content met before the tag
    bool content_done = false;
    for (const NodeMember& m : members) {
      if (m.key == d.tag) {
        auto i = read_enum_value(d.wire, m.value->to_value(), c);
        if (!i) return Err(std::move(i).error());
        idx = *i;
      } else if (m.key == d.content) {
        if (idx) {
          auto r = alts[*idx].read(var, *m.value, c, d.alts[*idx]);
          if (!r) return r;
          content_done = true;
        } else {
          held = m.value;
        }
      }
    }
    if (!idx) return Err(missing_field(d.tag));
    if (content_done) return {};
    const AltOps& alt = d.alts[*idx];
    if (held) return alts[*idx].read(var, *held, kBuffered, alt);
    if (alt.form == Form::Unit) return alt.read(var, Value(), c, alt);
    return Err(missing_field(d.content));
  }
  if (n.is_array()) return read_variant(d, var, n.to_value(), c);
  return Err(invalid_type(n, cat("adjacently tagged enum ", d.name)));
}

// Keys are short: compared in place, without a call. `word` is key_word(a).
bool same_key(std::string_view a, std::uint64_t word, std::string_view b) {
  if (a.size() != b.size() || key_word(b) != word) return false;
  for (std::size_t i = 8; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

// Most objects name each field once, with a few dozen members at most:
// their values are read straight off the tape, without building the member
// lists (which cost a large file's opening more than the reading).
std::optional<Result<void>> read_record_on_tape(const RecordDesc& d, const NodeFieldList& fields, void* rec,
                                                const Node& n, const Ctx& c, const std::string_view* skip) {
  if (d.has_flatten) return std::nullopt;
  struct Named {
    std::size_t field;
    std::string_view key;
    Node value;
  };
  union Slot {  // left unset until used: this runs once per object of the file
    Slot() {}
    Named named;
  };
  constexpr std::size_t kMaxNamed = 64;
  Slot named[kMaxNamed];
  std::size_t count = 0;
  bool fits = true;
  detail::SeenSet seen(d.fields.size());
  // Objects written by this program name their fields in the record's
  // order: the field after the last one found is tried before the look-up.
  std::size_t next = 0;
  n.for_each_member([&](std::string_view key, const Node& value) {
    if (!fits || (skip && key == *skip)) return;
    std::size_t field = next;
    if (field >= d.fields.size() || !same_key(d.fields[field].key, fields.key_words[field], key)) {
      std::size_t from = 0;
      const int i = detail::find_field(d, from, key);
      if (i < 0) return;
      field = static_cast<std::size_t>(i);
    }
    // A field named twice (a repeated key, or two keys of one field) is left
    // to the sorted members, which keep the last repeat and refuse the rest.
    if (count == kMaxNamed || seen.test(field)) {
      fits = false;
      return;
    }
    seen.set(field);
    std::construct_at(&named[count++].named, Named{field, key, value});
    next = field + 1;
  });
  if (!fits) return std::nullopt;
  // Of several members that cannot be read, the one the sorted members give
  // first is told, as the reader of the sorted members does.
  std::optional<Error> first_error;
  std::size_t first_rank = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const Named& m = named[k].named;
    auto r = fields[m.field].read(rec, m.value, c);
    if (r) continue;
    std::size_t rank = 0;
    (void)detail::find_field(d, rank, m.key);
    if (!first_error || rank < first_rank) {
      first_error = std::move(r).error();
      first_rank = rank;
    }
  }
  if (first_error) return Result<void>(Err(std::move(*first_error)));
  // The record is fresh: only absences that change it are filled.
  for (const std::uint16_t i : fields.absent_work) {
    if (seen.test(i)) continue;
    auto r = detail::fill_absent(d.fields[i], rec);
    if (!r) return r;
  }
  return Result<void>{};
}

Result<void> read_record_members(const RecordDesc& d, const NodeFieldList& fields, void* rec,
                                 std::span<const NodeMember> members, const Ctx& c) {
  detail::SeenSet seen(d.fields.size());
  std::vector<NodeMember> rest;  // members no field took, for flattened fields
  std::size_t from = 0;
  for (std::size_t j = 0; j < members.size(); ++j) {
    const NodeMember& m = members[j];
    const int i = detail::find_field(d, from, m.key);
    if (i < 0) {
      if (d.has_flatten) rest.push_back(m);
      continue;
    }
    const auto k = static_cast<std::size_t>(i);
    // Members keep their repeats: a key named twice is refused before either
    // value is read, as the reader of the value tree, which holds the last.
    const bool repeated = j + 1 < members.size() && members[j + 1].key == m.key;
    if (seen.test(k) || repeated) return Err(duplicate_field(d.fields[k].key));
    auto r = fields[k].read(rec, *m.value, c);
    if (!r) return r;
    seen.set(k);
  }
  for (std::size_t i = 0; i < d.fields.size(); ++i) {
    const FieldDesc& f = d.fields[i];
    if (f.flatten) {
      auto r = fields[i].read_members(rec, rest, kBuffered);
      if (!r) return r;
      rest.clear();
      continue;
    }
    if (seen.test(i)) continue;
    auto r = detail::fill_absent(f, rec);
    if (!r) return r;
  }
  return {};
}

Result<void> read_record_node(const RecordDesc& d, const NodeFieldList& fields, void* rec, const Node& n,
                              const Ctx& c, std::string_view expecting) {
  if (n.is_object()) {
    if (std::optional<Result<void>> read = read_record_on_tape(d, fields, rec, n, c, nullptr))
      return std::move(*read);
    std::vector<Node> values;
    std::vector<NodeMember> members;
    n.members(values, members, true);
    return read_record_members(d, fields, rec, members, c);
  }
  if (n.is_array() && !d.object_only) return read_array_node(d, fields, rec, n, c, expecting);
  return Err(invalid_type(n, expecting));
}

Result<void> read_variant_members(const VariantDesc& d, std::span<const NodeAltOps> alts, void* var,
                                  std::span<const NodeMember> members, const Ctx& c) {
  const auto tag =
      std::find_if(members.begin(), members.end(), [&](const NodeMember& m) { return m.key == d.tag; });
  if (tag == members.end()) return Err(missing_field(d.tag));
  if (tag + 1 != members.end() && tag[1].key == d.tag) return Err(duplicate_field(d.tag));
  auto idx = identify_variant(d.wire, tag->value->to_value(), c);
  if (!idx) return Err(std::move(idx).error());
  std::vector<NodeMember> rest;
  rest.reserve(members.size() - 1);
  for (auto it = members.begin(); it != members.end(); ++it)
    if (it != tag) rest.push_back(*it);
  return alts[*idx].read_members(var, rest, kBuffered, d.alts[*idx]);
}

Result<void> read_variant_node(const VariantDesc& d, std::span<const NodeAltOps> alts, void* var,
                               const Node& n, const Ctx& c) {
  if (d.tagging == Tagging::Adjacent) return read_adjacent_node(d, alts, var, n, c);
  if (n.is_object()) {
    // With one tag, an alternative that reads its record off the tape takes
    // the object's other members there; anything else goes the sorted way.
    std::optional<Node> tag;
    int tags = 0;
    n.for_each_member([&](std::string_view key, const Node& value) {
      if (key == d.tag) {
        tag = value;
        ++tags;
      }
    });
    if (tags == 1) {
      auto idx = identify_variant(d.wire, tag->to_value(), c);
      if (!idx) return Err(std::move(idx).error());
      if (const auto on_tape = alts[*idx].read_on_tape)
        if (std::optional<Result<void>> read = on_tape(var, n, d.tag)) return std::move(*read);
    }
    std::vector<Node> values;
    std::vector<NodeMember> members;
    n.members(values, members, true);
    return read_variant_members(d, alts, var, members, c);
  }
  if (n.is_array()) return read_variant(d, var, n.to_value(), c);
  return Err(invalid_type(n, cat("internally tagged enum ", d.name)));
}

}  // namespace pm::json
