#pragma once
// A page-numbering section of the document.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/mapping.h"
#include "doc/enums.h"

namespace pm {

struct Section {
  // Index of the section's first page over the pages of the spreads in order.
  std::size_t start = 0;
  // Number of the first page; none continues the numbering of the page before.
  std::optional<std::uint32_t> startNumber;
  NumberStyle style = NumberStyle::Arabic;
  std::string prefix;
  std::string marker;
  bool includePrefix = false;

  friend bool operator==(const Section&, const Section&) = default;

  static constexpr std::string_view type_name = "Section";
  template <class V>
  static void fields(V& v) {
    v("start", &Section::start, json::required).as_usize();
    v("startNumber", &Section::startNumber, json::optional).when(json::if_some);
    v("style", &Section::style);
    v("prefix", &Section::prefix).when(json::if_not_empty);
    v("marker", &Section::marker).when(json::if_not_empty);
    v("includePrefix", &Section::includePrefix);
  }
};

}  // namespace pm

PM_JSON_EXTERN_RECORD(pm::Section)
