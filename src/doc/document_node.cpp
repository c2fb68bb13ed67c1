#include "doc/document_node.h"

#include "doc/document_node_parts.h"
// After the parts: the field table needs the whole document record.
#include "doc/document_fields.inc"

namespace pm {

Result<Document> read_document_node(const json::Node& root) { return json::read_node<Document>(root); }

}  // namespace pm
