#pragma once
// What the items on a document's spreads (parent spreads apart) hold that
// commands ask about after every edit: the form field names in use, the
// live captions, the labels of top-level items. Kept with the document and
// brought up to date by comparing spreads and their top-level items by
// identity, so that one command pays for the items it changed, not for
// every item of the document.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "doc/document.h"

namespace pm {

// The census as the document holds it now; it stays locked while this
// lives.
class ItemCensus {
 public:
  explicit ItemCensus(const Document& doc);
  // Whether an item of the spreads, group members included, has a form
  // field of that name.
  bool form_field_name_used(std::string_view name) const;
  // The least n >= from for which "<prefix> <n>" (n in decimal) is no form
  // field name in use.
  std::uint64_t first_free_form_field_number(std::string_view prefix, std::uint64_t from) const;
  // Items of the spreads, group members included, with a live caption.
  std::size_t live_captions() const;
  // Whether a top-level item of the spreads has that label, or one that
  // starts with `prefix`.
  bool has_top_level_label(std::string_view label) const;
  bool has_top_level_label_starting(std::string_view prefix) const;
  // How many items the census has walked since it was made: what its
  // updates cost.
  std::size_t items_walked() const;

 private:
  std::shared_ptr<ItemCensusData> data_;
  std::unique_lock<std::mutex> lock_;
};

}  // namespace pm
