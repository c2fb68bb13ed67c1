// The node readers of stories, tables and notes (see document_node_parts.h).

#include "doc/document_node_parts.h"

PM_JSON_INSTANTIATE_NODE_RECORD(pm::Story)
