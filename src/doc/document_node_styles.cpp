// The node readers of styles and of the text attributes stories share
// (see document_node_parts.h).

#include "doc/document_node_parts.h"

PM_JSON_INSTANTIATE_NODE_RECORD(pm::Styles)
PM_JSON_INSTANTIATE_NODE_RECORD(pm::ParaAttrs)
PM_JSON_INSTANTIATE_NODE_RECORD(pm::CharAttrs)
PM_JSON_INSTANTIATE_NODE_RECORD(pm::AltFills)
PM_JSON_INSTANTIATE_NODE_RECORD(pm::CellStroke)
