#include "doc/section.h"

PM_JSON_INSTANTIATE_RECORD(pm::Section)
