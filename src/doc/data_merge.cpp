#include "doc/data_merge.h"

PM_JSON_INSTANTIATE_RECORD(pm::DataField)
PM_JSON_INSTANTIATE_RECORD(pm::Fingerprint)
PM_JSON_INSTANTIATE_RECORD(pm::DataSource)
PM_JSON_INSTANTIATE_RECORD(pm::MergeOptions)
PM_JSON_INSTANTIATE_RECORD(pm::Placeholder)
PM_JSON_INSTANTIATE_RECORD(pm::DataMerge)

namespace pm {

PM_DEFINE_OUT_OF_LINE_COPY(DataMerge)
bool operator==(const DataMerge&, const DataMerge&) = default;
PM_DEFINE_OUT_OF_LINE_COPY(DataSource)
bool operator==(const DataSource&, const DataSource&) = default;

}  // namespace pm
