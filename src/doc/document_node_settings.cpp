// The node readers of the settings, swatches, inks and stroke styles (see
// document_node_parts.h).

#include "doc/document_node_parts.h"

PM_JSON_INSTANTIATE_NODE_RECORD(pm::DocSettings)
PM_JSON_INSTANTIATE_NODE_RECORD(pm::Swatch)
PM_JSON_INSTANTIATE_NODE_RECORD(pm::ColorGroup)
PM_JSON_INSTANTIATE_NODE_RECORD(pm::InkManager)
PM_JSON_INSTANTIATE_NODE_RECORD(pm::XmlSettings)
PM_JSON_INSTANTIATE_NODE_RECORD(pm::StrokeStyleDef)
PM_JSON_INSTANTIATE_NODE_RECORD(pm::StrokeStyle)
PM_JSON_INSTANTIATE_NODE_RECORD(pm::StrokeDashed)
PM_JSON_INSTANTIATE_NODE_RECORD(pm::StrokeStripes)
