#include "doc/document_node.h"

#include "base/json/node_read.h"
#include "doc/document.h"
#include "doc/document_fields.inc"
#include "geom/path_node.h"

namespace pm {

// Every record's reader of parsed tapes is built here.
Result<Document> read_document_node(const json::Node& root) { return json::read_node<Document>(root); }

}  // namespace pm
