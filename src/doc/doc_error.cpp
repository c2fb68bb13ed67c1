#include "doc/doc_error.h"

#include "base/panic.h"
#include "base/strings.h"
#include "doc/document.h"

namespace pm {

std::string fmt_doc_error(const DocError& error) {
  switch (error.kind) {
    case DocError::Kind::NoSuchItem:
      return cat("no such item ", error.value);
    case DocError::Kind::NoSuchStory:
      return cat("no such story ", error.value);
    case DocError::Kind::NoSuchPage:
      return cat("no such page ", error.value);
    case DocError::Kind::NoSuchLayer:
      return cat("no such layer ", error.value);
    case DocError::Kind::Message:
      break;
  }
  return error.message;
}

bool ids_available(const Document& doc, std::uint64_t count) {
  if (doc.nextId >= kIdLimit) return count == 0;
  return count <= kIdLimit - 1 - doc.nextId;
}

DocResult<void> require_ids(const Document& doc, std::uint64_t count) {
  if (!ids_available(doc, count)) return Err(DocError::msg("the document has no ids left"));
  return {};
}

Id issue_id(Document& doc) {
  if (!ids_available(doc, 1)) panic("id issued past the id limit");
  return ++doc.nextId;
}

}  // namespace pm
