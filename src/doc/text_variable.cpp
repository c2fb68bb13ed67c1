#include "doc/text_variable.h"

PM_JSON_INSTANTIATE_VARIANT(pm::VarKind)
PM_JSON_INSTANTIATE_RECORD(pm::TextVariable)
PM_JSON_INSTANTIATE_RECORD(pm::XrefFormat)
