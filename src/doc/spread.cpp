#include "doc/spread.h"

#include <algorithm>

namespace pm {

bool operator==(const Spread& a, const Spread& b) {
  auto item_eq = [](const Shared<Item>& x, const Shared<Item>& y) { return same(x, y) || (x && y && *x == *y); };
  return a.id == b.id && a.pages == b.pages && a.parent == b.parent && a.allowShuffle == b.allowShuffle &&
         std::equal(a.items.begin(), a.items.end(), b.items.begin(), b.items.end(), item_eq);
}

}  // namespace pm

PM_JSON_INSTANTIATE_RECORD(pm::Margins)
PM_JSON_INSTANTIATE_RECORD(pm::Columns)
PM_JSON_INSTANTIATE_RECORD(pm::Guide)
PM_JSON_INSTANTIATE_RECORD(pm::PageTransition)
PM_JSON_INSTANTIATE_RECORD(pm::Page)
PM_JSON_INSTANTIATE_RECORD(pm::ParentInfo)
PM_JSON_INSTANTIATE_RECORD(pm::Spread)
