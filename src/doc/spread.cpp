#include "doc/spread.h"

namespace pm {

bool operator==(const Spread& a, const Spread& b) {
  return a.id == b.id && a.pages == b.pages && a.parent == b.parent && a.allowShuffle == b.allowShuffle &&
         equal_values(a.items, b.items);
}

}  // namespace pm

PM_JSON_INSTANTIATE_RECORD(pm::Margins)
PM_JSON_INSTANTIATE_RECORD(pm::Columns)
PM_JSON_INSTANTIATE_RECORD(pm::Guide)
PM_JSON_INSTANTIATE_RECORD(pm::PageTransition)
PM_JSON_INSTANTIATE_RECORD(pm::Page)
PM_JSON_INSTANTIATE_RECORD(pm::ParentInfo)
PM_JSON_INSTANTIATE_RECORD(pm::Spread)

namespace pm {

PM_DEFINE_OUT_OF_LINE_COPY(Spread)
PM_DEFINE_OUT_OF_LINE_COPY(Page)
bool operator==(const Page&, const Page&) = default;

}  // namespace pm
