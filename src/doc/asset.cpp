#include "doc/asset.h"

PM_JSON_INSTANTIATE_RECORD(pm::Asset)
