#include "doc/hyperlink.h"

PM_JSON_INSTANTIATE_VARIANT(pm::HyperlinkDest)
