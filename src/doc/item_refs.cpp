#include "doc/item_refs.h"

PM_JSON_INSTANTIATE_VARIANT(pm::HyperlinkSource)
PM_JSON_INSTANTIATE_VARIANT(pm::PlaceholderAnchor)
PM_JSON_INSTANTIATE_RECORD(pm::HyperlinkSourceItem)
PM_JSON_INSTANTIATE_RECORD(pm::HyperlinkSourceText)
PM_JSON_INSTANTIATE_RECORD(pm::PlaceholderAnchorText)
PM_JSON_INSTANTIATE_RECORD(pm::PlaceholderAnchorItem)
