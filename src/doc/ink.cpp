#include "doc/ink.h"

PM_JSON_INSTANTIATE_RECORD(pm::InkManager)
