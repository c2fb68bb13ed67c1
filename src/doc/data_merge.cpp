#include "doc/data_merge.h"

PM_JSON_INSTANTIATE_RECORD(pm::DataField)
PM_JSON_INSTANTIATE_RECORD(pm::Fingerprint)
PM_JSON_INSTANTIATE_RECORD(pm::DataSource)
PM_JSON_INSTANTIATE_RECORD(pm::MergeOptions)
