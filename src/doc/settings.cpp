#include "doc/settings.h"

PM_JSON_INSTANTIATE_RECORD(pm::BaselineGrid)
PM_JSON_INSTANTIATE_RECORD(pm::DocumentGrid)
PM_JSON_INSTANTIATE_RECORD(pm::NumberedList)
PM_JSON_INSTANTIATE_RECORD(pm::AdvancedType)
PM_JSON_INSTANTIATE_RECORD(pm::DocSettings)

namespace pm {

PM_DEFINE_OUT_OF_LINE_COPY(DocSettings)
bool operator==(const DocSettings&, const DocSettings&) = default;

}  // namespace pm
