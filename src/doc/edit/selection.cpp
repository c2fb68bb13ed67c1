#include "doc/edit/selection.h"

PM_JSON_INSTANTIATE_RECORD(pm::SpreadRef)
