#include "doc/composite_font.h"

PM_JSON_INSTANTIATE_RECORD(pm::Kinsoku)
PM_JSON_INSTANTIATE_RECORD(pm::CompositeFontEntry)
PM_JSON_INSTANTIATE_RECORD(pm::CompositeFont)
PM_JSON_INSTANTIATE_RECORD(pm::MojikumiAki)
PM_JSON_INSTANTIATE_RECORD(pm::MojikumiTable)
