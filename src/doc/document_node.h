#pragma once
// The document record read straight from a parsed tape (base/json/node.h),
// with the rules and messages of json::read<Document>.

#include "base/json/node.h"
#include "base/result.h"

namespace pm {

struct Document;

Result<Document> read_document_node(const json::Node& root);

}  // namespace pm
