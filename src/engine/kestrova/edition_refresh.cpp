#include "engine/kestrova/edition_refresh.h"

#include "engine/edit.h"
#include "engine/kestrova/bleed_background.h"
#include "engine/kestrova/image_table.h"

namespace pm {

void refresh_edition_after_edit(const Document& before, Shared<Document>& document) {
  if (auto after = image_table_signature(*document))
    if (auto earlier = image_table_signature(before); earlier && *earlier != *after) {
      Document copy = clone_document(*document);
      auto refreshed = refresh_image_table(copy);
      if (refreshed && refreshed->changed) document = share(std::move(copy));
    }
  if (!has_bleed_background(*document)) return;
  Document copy = clone_document(*document);
  auto refreshed = refresh_bleed_background(copy);
  if (refreshed && *refreshed) document = share(std::move(copy));
}

}  // namespace pm
