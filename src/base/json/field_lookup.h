#pragma once
// How both record readers (the value tree's and the parse tape's) find a
// member's field and keep track of the fields they saw. Only their two
// .cpp files include this.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

#include "base/json/mapping.h"

namespace pm::json::detail {

// The field of `key`, looking from `from` on. An object's keys come in the
// look-up's order, so each search starts where the last one ended. Keys of
// up to eight bytes compare by prefix and length alone.
inline int find_field(const RecordDesc& d, std::size_t& from, std::string_view key) {
  const std::uint64_t prefix = detail::key_prefix(key);
  auto before = [&](const FieldKey& e) {
    if (e.prefix != prefix) return e.prefix < prefix;
    if (e.key.size() <= 8 && key.size() <= 8) return e.key.size() < key.size();
    return e.key < key;
  };
  auto it =
      std::partition_point(d.lookup.begin() + static_cast<std::ptrdiff_t>(from), d.lookup.end(), before);
  from = static_cast<std::size_t>(it - d.lookup.begin());
  if (it == d.lookup.end() || it->prefix != prefix || it->key.size() != key.size()) return -1;
  if (key.size() > 8 && it->key != key) return -1;
  return it->field;
}

// Marks which fields were seen; records have at most a few hundred fields.
class SeenSet {
 public:
  explicit SeenSet(std::size_t n) : words_(small_) {
    if (n > 64 * std::size(small_)) {
      big_.resize((n + 63) / 64);
      words_ = big_.data();
    }
  }
  SeenSet(const SeenSet&) = delete;
  SeenSet& operator=(const SeenSet&) = delete;
  bool test(std::size_t i) const { return (words_[i / 64] >> (i % 64)) & 1; }
  void set(std::size_t i) { words_[i / 64] |= std::uint64_t{1} << (i % 64); }

 private:
  std::uint64_t small_[2] = {};
  std::vector<std::uint64_t> big_;
  std::uint64_t* words_;
};

// A field the object did not name: refused when required, else left empty
// or given its default.
inline Result<void> fill_absent(const FieldDesc& f, void* rec) {
  switch (f.absence) {
    case Absence::Required:
      return Err(missing_field(f.key));
    case Absence::Optional:
      f.ops->set_none(rec);
      break;
    case Absence::Default:
      f.ops->set_default(rec);
      break;
  }
  return {};
}

}  // namespace pm::json::detail
