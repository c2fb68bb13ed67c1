#include "doc/anchor.h"

PM_JSON_INSTANTIATE_VARIANT(pm::AnchorPosition)
PM_JSON_INSTANTIATE_RECORD(pm::AnchorInline)
PM_JSON_INSTANTIATE_RECORD(pm::AnchorAboveLine)
PM_JSON_INSTANTIATE_RECORD(pm::AnchorCustom)
