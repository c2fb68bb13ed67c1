#include "engine/kestrova/edition_refresh.h"

#include "engine/edit.h"
#include "engine/kestrova/bleed_background.h"

namespace pm {

void refresh_edition_after_edit(const Document& before, Shared<Document>& document) {
  (void)before;
  Document copy = clone_document(*document);
  auto refreshed = refresh_bleed_background(copy);
  if (refreshed && *refreshed) document = share(std::move(copy));
}

}  // namespace pm
