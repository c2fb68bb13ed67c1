#include "doc/hyperlink.h"

PM_JSON_INSTANTIATE_VARIANT(pm::HyperlinkDest)
PM_JSON_INSTANTIATE_RECORD(pm::Hyperlink)
