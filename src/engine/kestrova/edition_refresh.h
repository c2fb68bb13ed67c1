#pragma once
// What the runner runs after a document edit for the edition: the image
// table follows the image pages, then the bleed backgrounds follow the
// pages. Each works on a copy that replaces the document only when it
// changed something; a failure is dropped.

#include "base/shared.h"
#include "doc/document.h"

namespace pm {

void refresh_edition_after_edit(const Document& before, Shared<Document>& document);

}  // namespace pm
