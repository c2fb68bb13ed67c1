#include "doc/text_attrs.h"

PM_JSON_INSTANTIATE_VARIANT(pm::Leading)
PM_JSON_INSTANTIATE_VARIANT(pm::Kerning)
PM_JSON_INSTANTIATE_VARIANT(pm::NestedUntil)
PM_JSON_INSTANTIATE_VARIANT(pm::SpanColumns)
PM_JSON_INSTANTIATE_RECORD(pm::NestedStyle)
PM_JSON_INSTANTIATE_RECORD(pm::NestedLineStyle)
PM_JSON_INSTANTIATE_RECORD(pm::GrepStyle)
PM_JSON_INSTANTIATE_RECORD(pm::TabStop)
PM_JSON_INSTANTIATE_RECORD(pm::Rule)
PM_JSON_INSTANTIATE_RECORD(pm::ParaAttrs)
PM_JSON_INSTANTIATE_RECORD(pm::CharAttrs)

namespace pm {

PM_DEFINE_OUT_OF_LINE_COPY(ParaAttrs)
bool operator==(const ParaAttrs&, const ParaAttrs&) = default;
PM_DEFINE_OUT_OF_LINE_COPY(CharAttrs)
bool operator==(const CharAttrs&, const CharAttrs&) = default;

}  // namespace pm
