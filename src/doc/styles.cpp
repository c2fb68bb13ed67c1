#include "doc/styles.h"

PM_JSON_INSTANTIATE_RECORD(pm::ParagraphStyle)
PM_JSON_INSTANTIATE_RECORD(pm::CharacterStyle)
PM_JSON_INSTANTIATE_RECORD(pm::ObjectStyle)
PM_JSON_INSTANTIATE_RECORD(pm::CellStyle)
PM_JSON_INSTANTIATE_RECORD(pm::TableStyle)
PM_JSON_INSTANTIATE_RECORD(pm::ExportTag)
PM_JSON_INSTANTIATE_RECORD(pm::Styles)

namespace pm {

PM_DEFINE_OUT_OF_LINE_COPY(Styles)
bool operator==(const Styles&, const Styles&) = default;
PM_DEFINE_OUT_OF_LINE_COPY(TableStyle)
bool operator==(const TableStyle&, const TableStyle&) = default;
PM_DEFINE_OUT_OF_LINE_COPY(CellStyle)
bool operator==(const CellStyle&, const CellStyle&) = default;

}  // namespace pm
