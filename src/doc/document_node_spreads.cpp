// The node readers of spreads and items (see document_node_parts.h).

#include "doc/document_node_parts.h"

PM_JSON_INSTANTIATE_NODE_RECORD(pm::Spread)
PM_JSON_INSTANTIATE_NODE_RECORD(pm::Item)
PM_JSON_INSTANTIATE_NODE_RECORD(pm::Graphic)
PM_JSON_INSTANTIATE_NODE_RECORD(pm::Fill)
PM_JSON_INSTANTIATE_NODE_RECORD(pm::Stroke)
PM_JSON_INSTANTIATE_NODE_RECORD(pm::PathType)
PM_JSON_INSTANTIATE_NODE_RECORD(pm::TextFrameOptions)
