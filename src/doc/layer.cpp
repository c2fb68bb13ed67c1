#include "doc/layer.h"

PM_JSON_INSTANTIATE_RECORD(pm::Layer)
